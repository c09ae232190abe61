// No user name: ask for one.
#include "Components/Authentication/Session/StepHandlers/UsernameStepHandler.h"

void UsernameStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    if (!context->username())
        return completion(LoginStep::usernameStep(std::nullopt), std::nullopt);
    next();
}
