// A user name and a resolved domain: the login is complete.
#pragma once

#include <memory>
#include <string>

#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class CompletedStepHandler final : public LoginStepHandler {
public:
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;
};
