// Decides between stored credentials (completed), single sign-on and the password screen.
#include "Components/Authentication/Session/StepHandlers/PasswordStepHandler.h"

#include "Components/Authentication/Session/StepHandlers/LoginStepSupport.h"

PasswordStepHandler::PasswordStepHandler(std::string deviceId, ContextPredicate shouldRequireAuthentication)
    : m_deviceId(std::move(deviceId)), m_shouldRequireAuthentication(std::move(shouldRequireAuthentication))
{
}

void PasswordStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    if (!username || !domain || context->authCode())
        return next();
    if (!m_shouldRequireAuthentication(*context))
        return completion(LoginStep::completed(*username, domain->name, context->loginMode()), std::nullopt);
    if (loginsteps::isSingleSignOn(*username, domain)) {
        loginsteps::transactionIdFor(*context);
        return completion(LoginStep::sso(*domain, m_deviceId, *username), std::nullopt);
    }
    if (context->passwordStatus().kind == PasswordStatus::Kind::known)
        return next();
    completion(LoginStep::password(*username, domain->name, context->inputDomainUrl().value_or(domain->url)), std::nullopt);
}
