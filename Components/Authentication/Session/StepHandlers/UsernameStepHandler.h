// No user name: ask for one.
#pragma once

#include <memory>
#include <string>

#include "Components/Authentication/Session/LoginStepHandler.h"

// Runs on whichever thread calls it; keeps nothing between runs.
class UsernameStepHandler final : public LoginStepHandler {
public:
    void handle(const LoginContextPtr& context, Next next, Completion completion) override;
};
