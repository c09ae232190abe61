// A user name and a resolved domain: the login is complete.
#include "Components/Authentication/Session/StepHandlers/CompletedStepHandler.h"

void CompletedStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    auto domain = context->domain();
    if (username && domain)
        return completion(LoginStep::completed(*username, domain->name, context->loginMode()), std::nullopt);
    next();
}
