// Turns the known password into an authorization code.
#include "Components/Authentication/Session/StepHandlers/CheckPasswordStepHandler.h"

#include "Components/Authentication/Session/LoginStepErrors.h"
#include "Components/Authentication/Session/StepHandlers/LoginStepSupport.h"

CheckPasswordStepHandler::CheckPasswordStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory)
    : m_factory(std::move(factory))
{
}

void CheckPasswordStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    auto password = context->password();
    if (!domain || domain->isSingleSignOnRequired() || !username || !password || context->authCode())
        return next();
    m_factory->authorizationRequester(domain->url)
        ->authCode(username->text, *password,
                   [context, next, completion](std::expected<std::string, AuthorizationError> result) {
                       if (!result)
                           return completion(std::nullopt, LoginStepErrors::fetchingAuthCode(result.error()));
                       context->setAuthCode(*result);
                       next();
                   });
}
