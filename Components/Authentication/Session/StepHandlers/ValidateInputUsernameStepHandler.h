// A plain name must not be empty; an e-mail must look like one.
#pragma once

#include <regex>
#include <string>

#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class ValidateInputUsernameStepHandler final : public LoginStepHandler {
public:
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;
    static bool isValidEmail(const std::string& text);
};
