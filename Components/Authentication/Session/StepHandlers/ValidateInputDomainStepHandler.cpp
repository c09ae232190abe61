// An empty typed domain is refused.
#include "Components/Authentication/Session/StepHandlers/ValidateInputDomainStepHandler.h"

#include "Components/Authentication/Session/LoginStepErrors.h"

void ValidateInputDomainStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto input = context->inputDomainUrl();
    if (username && input && input->empty())
        return completion(LoginStep::domainStep(*username, std::string()), LoginStepErrors::invalidDomain());
    next();
}
