// One page of the login window as the renderer hands it to the window: the page's view model (the
// window makes the matching view), and how the page comes in.
#pragma once

#include <memory>
#include <variant>

#include "Components/Authentication/LoginScreens/ChooseDomainViewModel.h"
#include "Components/Authentication/LoginScreens/DomainViewModel.h"
#include "Components/Authentication/LoginScreens/DriveConnectedViewModel.h"
#include "Components/Authentication/LoginScreens/ForgotPasswordViewModel.h"
#include "Components/Authentication/LoginScreens/LoginProgressViewModel.h"
#include "Components/Authentication/LoginScreens/PasswordViewModel.h"
#include "Components/Authentication/LoginScreens/SingleSignOnViewModel.h"
#include "Components/Authentication/LoginScreens/TwoFactorAuthenticationViewModel.h"
#include "Components/Authentication/LoginScreens/UsernameOrEmailViewModel.h"

enum class LoginTransitionStyle { slideFromLeft, slideFromRight, crossFade };

// "slideFromLeft", "slideFromRight", "crossFade".
const char* toString(LoginTransitionStyle style);

using LoginScreen =
    std::variant<std::shared_ptr<UsernameOrEmailViewModel>, std::shared_ptr<DomainViewModel>,
                 std::shared_ptr<ChooseDomainViewModel>, std::shared_ptr<SingleSignOnViewModel>,
                 std::shared_ptr<PasswordViewModel>, std::shared_ptr<TwoFactorAuthenticationViewModel>,
                 std::shared_ptr<ForgotPasswordViewModel>, std::shared_ptr<LoginProgressViewModel>,
                 std::shared_ptr<DriveConnectedViewModel>>;
