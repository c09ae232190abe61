/*
 * Finds a URL's handler by its scheme in a table that stays fixed after construction, and returns
 * that handler's result unchanged.
 */
#include "App/URLEvents/URLSchemeHandlerGroup.h"

URLSchemeHandlerGroup::URLSchemeHandlerGroup(std::map<std::string, std::shared_ptr<URLSchemeHandler>> handlers)
    : m_handlers(std::move(handlers))
{
}

Status URLSchemeHandlerGroup::handle(const URLComponents& url)
{
    if (url.scheme.empty())
        return {};
    auto found = m_handlers.find(url.scheme);
    if (found == m_handlers.end() || !found->second)
        return {};
    return found->second->handle(url);
}
