/*
 * Hands single sign-on returns to the wrapped handler and translates its failure, so that callers
 * see one set of errors.
 */
#include "App/URLEvents/SingleSignOnSchemeHandler.h"

SingleSignOnSchemeHandler::SingleSignOnSchemeHandler(std::shared_ptr<SingleSignOnURLSchemeHandler> handler)
    : m_handler(std::move(handler))
{
}

Status SingleSignOnSchemeHandler::handle(const URLComponents& url)
{
    if (!m_handler)
        return makeUnexpected(URLSchemeHandlerError::make(URLSchemeHandlerError::invalidURL,
                                                          "The single sign-on channel is not available"));
    auto handled = m_handler->handle(url);
    if (handled)
        return {};
    // Only a missing code keeps an error of its own; the other failure kinds become an invalid URL
    // with the path the handler reported.
    if (handled.error().kind == URLSchemeHandlerFailureReason::Kind::noAuthCode)
        return makeUnexpected(URLSchemeHandlerError::noAuthCodeFound());
    return makeUnexpected(URLSchemeHandlerError::invalidURLPath(handled.error().path));
}
