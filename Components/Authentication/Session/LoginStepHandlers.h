// The twelve step handlers of a login, in the order the steps coordinator runs them. Each run starts at
// the first, so every handler passes on quietly when its work is done or not yet possible.
#pragma once

#include "Components/Authentication/Session/StepHandlers/UsernameStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/ValidateInputUsernameStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/DomainStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/ValidateInputDomainStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/ValidateUserAndDomainStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/ForgotPasswordStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/PasswordStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/CheckPasswordStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/FetchAuthTokenStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/TwoFactorAuthenticationStepHandler.h"
#include "Components/Authentication/Session/StepHandlers/CompletedStepHandler.h"
