// A plain name at a typed domain: asks the domain who the user is.
#include "Components/Authentication/Session/StepHandlers/ValidateUserAndDomainStepHandler.h"

#include "Components/Authentication/Session/LoginStepErrors.h"

ValidateUserAndDomainStepHandler::ValidateUserAndDomainStepHandler(std::shared_ptr<LoginRequestersFactoryProtocol> factory)
    : m_factory(std::move(factory))
{
}

void ValidateUserAndDomainStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto input = context->inputDomainUrl();
    if (!username || username->kind != Username::Kind::plain || !input || context->domain())
        return next();
    m_factory->authorizationMetadataRequester(*input)->validateUsername(
        username->text,
        [context, username = *username, input = *input, next, completion](std::expected<Domain, DataCheckError> result) {
            if (result) {
                context->setDomain(*result);
                return next();
            }
            if (result.error().kind == DataCheckError::Kind::response && isUnacceptableStatus(result.error().response, 404)) {
                if (context->intent() != LoginIntent::reauthentication)
                    context->setInputDomainUrl(std::nullopt);
                return completion(LoginStep::usernameStep(username), LoginStepErrors::noMatchingUsername());
            }
            completion(LoginStep::domainStep(username, input), LoginStepErrors::dataCheckError(result.error()));
        });
}
