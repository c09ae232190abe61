// Two-factor required: a trusted address skips the web flow, else the tfa step is shown.
#include "Components/Authentication/Session/StepHandlers/TwoFactorAuthenticationStepHandler.h"

#include "Components/Authentication/Session/LoginStepErrors.h"

TwoFactorAuthenticationStepHandler::TwoFactorAuthenticationStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory)
    : m_factory(std::move(factory))
{
}

void TwoFactorAuthenticationStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto domain = context->domain();
    auto code = context->authCode();
    if (!domain || !code || context->twoFactorAuthentication() != TwoFactorAuthentication::required)
        return next();
    m_factory->authorizationMetadataRequester(domain->url)
        ->checkTrustedIp(*code, [context, domain = *domain, code = *code, next, completion](std::expected<bool, DataCheckError> result) {
            if (!result)
                return completion(std::nullopt, LoginStepErrors::dataCheck(result.error()));
            if (*result) {
                context->setTwoFactorAuthentication(TwoFactorAuthentication::trustedIp);
                return next();
            }
            completion(LoginStep::tfa(domain, code), std::nullopt);
        });
}
