// A plain name must not be empty; an e-mail must look like one.
#include "Components/Authentication/Session/StepHandlers/ValidateInputUsernameStepHandler.h"

#include "Components/Authentication/Session/LoginStepErrors.h"

bool ValidateInputUsernameStepHandler::isValidEmail(const std::string& text)
{
    static const std::regex kEmail("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}");
    return std::regex_match(text, kEmail);
}

void ValidateInputUsernameStepHandler::handle(const LoginContextPtr& context, Next next, Completion completion)
{
    auto username = context->username();
    if (!username)
        return next();
    bool valid = username->kind == Username::Kind::ssoProvided ||
                 (username->kind == Username::Kind::plain && !username->text.empty()) ||
                 (username->kind == Username::Kind::email && isValidEmail(username->text));
    if (!valid)
        return completion(LoginStep::usernameStep(*username), LoginStepErrors::invalidUsername());
    next();
}
