// The errors the step handlers report, worded with the login texts. Each is an Error whose domain names
// the handler's error type, whose code is the case and whose localized description is the text shown.
#pragma once

#include "Components/Authentication/Requesters/SignInErrors.h"
#include "Platform/Error.h"

// Stateless; thread-safe: all functions.
class LoginStepErrors {
public:
    static constexpr const char* kValidationUsernameDomain = "ValidateInputUsernameStepHandler.ValidationError";
    static constexpr const char* kValidationDomainDomain = "ValidateInputDomainStepHandler.ValidationError";
    static constexpr const char* kDomainsStepDomain = "DomainStepHandler.DomainsStepError";
    static constexpr const char* kValidateUserAndDomainDomain = "ValidateUserAndDomainStepHandler.ValidateUserAndDomainStepError";
    static constexpr const char* kCheckPasswordDomain = "CheckPasswordStepHandler.CheckPasswordStepError";
    static constexpr const char* kFetchAuthTokenDomain = "FetchAuthTokenStepHandler.FetchAuthTokenStepError";
    static constexpr const char* kDataCheckDomain = "DataCheckError";

    static Error invalidUsername();
    static Error invalidDomain();
    static Error noMatchingDomain();
    static Error fetchingError(const DomainsError& error);
    static Error noMatchingUsername();
    static Error dataCheckError(const DataCheckError& error);
    static Error fetchingAuthCode(const AuthorizationError& error);
    static Error fetchingAccessToken(const TokenError& error);
    // The two-factor step reports the data-check error itself.
    static Error dataCheck(const DataCheckError& error);

    // An error with the text as its localized description.
    static Error make(const char* domain, int code, const std::string& text);
};
