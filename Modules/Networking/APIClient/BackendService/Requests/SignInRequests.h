// The requests of the sign-in conversation and of account housekeeping: authorization code, token,
// domains, user-name check, single sign-on, two-factor, trusted address, forgotten password, token
// revocation, user information and workgroup. Identifiers in paths travel as single encoded segments.
#pragma once

#include <string>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class GenerateAuthCodeRequest final : public BaseRequest {
public:
    GenerateAuthCodeRequest(const std::string& username, const std::string& password, const std::string& deviceId);
};

class AccessTokenRequest final : public BaseRequest {
public:
    explicit AccessTokenRequest(const std::string& authCode);
};

class AssociatedDomainsRequest final : public BaseRequest {
public:
    AssociatedDomainsRequest(const std::string& deviceId, const std::string& email);
};

class ValidateUsernameRequest final : public BaseRequest {
public:
    ValidateUsernameRequest(const std::string& deviceId, const std::string& username);
};

class SingleSignOnRequest final : public BaseRequest {
public:
    SingleSignOnRequest(const std::string& deviceId, bool useCustomProtocol, const std::string& transactionId);
};

class TwoFactorAuthenticationRequest final : public BaseRequest {
public:
    explicit TwoFactorAuthenticationRequest(const std::string& authCode);
};

class CheckTrustedIpRequest final : public BaseRequest {
public:
    explicit CheckTrustedIpRequest(const std::string& authCode);
};

class ForgotPasswordRequest final : public BaseRequest {
public:
    explicit ForgotPasswordRequest(const std::string& userIdentity);
};

class RevokeTokenRequest final : public BaseRequest {
public:
    RevokeTokenRequest(const std::string& userId, const std::string& deviceId);
};

class FetchUserInfoRequest final : public BaseRequest {
public:
    FetchUserInfoRequest();
};

class FetchWorkgroupRequest final : public BaseRequest {
public:
    FetchWorkgroupRequest();
};
