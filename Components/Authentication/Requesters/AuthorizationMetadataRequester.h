// The questions asked of one domain before and beside a sign-in: which domain a user name belongs to,
// whether the client's address is trusted (two-factor can be skipped), and the forgot-password e-mail.
// Its backend accepts the statuses 200 to 399.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "Components/Authentication/Domains/Domain.h"
#include "Components/Authentication/Requesters/SignInErrors.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Each operation sends one request, calls its completion exactly once on the backend's delivering
// thread and retries nothing.
class AuthorizationMetadataRequesterProtocol {
public:
    using ForgotPasswordCompletion = std::function<void(std::expected<void, DataCheckError>)>;
    using ValidateUsernameCompletion = std::function<void(std::expected<Domain, DataCheckError>)>;
    using TrustedIpCompletion = std::function<void(std::expected<bool, DataCheckError>)>;

    virtual ~AuthorizationMetadataRequesterProtocol() = default;
    virtual void forgotPassword(const std::string& userIdentifier, ForgotPasswordCompletion completion) = 0;
    virtual void validateUsername(const std::string& username, ValidateUsernameCompletion completion) = 0;
    virtual void checkTrustedIp(const std::string& authCode, TrustedIpCompletion completion) = 0;
};

// Thread-safe: all methods.
class AuthorizationMetadataRequester final : public AuthorizationMetadataRequesterProtocol {
public:
    AuthorizationMetadataRequester(std::string deviceId, std::shared_ptr<OVBackendService> backend);

    void forgotPassword(const std::string& userIdentifier, ForgotPasswordCompletion completion) override;
    void validateUsername(const std::string& username, ValidateUsernameCompletion completion) override;
    void checkTrustedIp(const std::string& authCode, TrustedIpCompletion completion) override;

    // True when "response" is an object whose "result" is the text "allow".
    static bool isTrusted(const nlohmann::json& reply);
    const std::shared_ptr<OVBackendService>& backend() const { return m_backend; }

private:
    // Set once in the constructor.
    const std::string m_deviceId;
    const std::shared_ptr<OVBackendService> m_backend;
};
