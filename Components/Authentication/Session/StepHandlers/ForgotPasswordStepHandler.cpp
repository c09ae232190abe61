// The forgot-password screen, and the reset e-mail when the user asked for it.
#include "Components/Authentication/Session/StepHandlers/ForgotPasswordStepHandler.h"

#include "Common/Logger/Logger.h"
#include "Components/Authentication/Session/LoginStepErrors.h"

ForgotPasswordStepHandler::ForgotPasswordStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory)
    : m_factory(std::move(factory))
{
}

void ForgotPasswordStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    if (!username || !domain)
        return next();
    auto status = context->passwordStatus();
    if (status.kind == PasswordStatus::Kind::forgotten)
        return completion(LoginStep::forgotPassword(*username, domain->name, context->inputDomainUrl().value_or(domain->url)),
                          std::nullopt);
    if (status.kind != PasswordStatus::Kind::emailRequested)
        return next();
    m_factory->authorizationMetadataRequester(domain->url)
        ->forgotPassword(username->text, [context, next](std::expected<void, DataCheckError> result) {
            if (result)
                Logger::sharedLogger()->info("Email with forgotten password sent");
            else
                Logger::sharedLogger()->info("Email with forgotten password not sent",
                                             {{"error", LoginStepErrors::dataCheck(result.error()).localizedDescription()}});
            context->setPasswordStatus(PasswordStatus::undetermined());
            next();
        });
}
