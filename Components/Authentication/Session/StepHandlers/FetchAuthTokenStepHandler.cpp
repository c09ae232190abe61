// Exchanges the authorization code for the token payload (twice in the chain: always, and after a
#include "Components/Authentication/Session/StepHandlers/FetchAuthTokenStepHandler.h"

#include "Components/Authentication/Session/LoginStepErrors.h"
#include "Components/Authentication/Session/StepHandlers/LoginStepSupport.h"

FetchAuthTokenStepHandler::FetchAuthTokenStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory,
                                                     ContextPredicate shouldExecute)
    : m_factory(std::move(factory)), m_shouldExecute(std::move(shouldExecute))
{
}

void FetchAuthTokenStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    auto code = context->authCode();
    if (!username || !domain || !code || context->authPayload() || !m_shouldExecute(*context))
        return next();
    std::weak_ptr<FetchAuthTokenStepHandler> weakSelf = weak_from_this();
    m_factory->authorizationRequester(domain->url)
        ->accessToken(*code, [weakSelf, context, next, completion](std::expected<AuthPayload, TokenError> result) {
            if (!result) {
                if (result.error().kind == TokenError::Kind::tfaRequired) {
                    context->setTwoFactorAuthentication(TwoFactorAuthentication::required);
                    return next();
                }
                return completion(std::nullopt, LoginStepErrors::fetchingAccessToken(result.error()));
            }
            auto username = context->username();
            if (username && loginsteps::isSingleSignOn(*username, context->domain()) && weakSelf.lock() && result->username)
                context->setUsername(Username::plain(*result->username));
            context->setAuthPayload(*result);
            next();
        });
}
