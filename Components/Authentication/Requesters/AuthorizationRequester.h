// The two calls with which a sign-in ends in tokens: user name and password to an authorization code,
// and the code to the token payload. One requester serves one domain, over a backend that accepts the
// statuses 200 to 499 so that error replies with a JSON body reach the reply rules.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "Components/Authentication/Model/AuthPayload.h"
#include "Components/Authentication/Requesters/SignInErrors.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Each operation sends one request and calls its completion exactly once, on the thread on which the
// backend delivers its result. Nothing is retried or logged.
class AuthorizationRequesterProtocol {
public:
    using AuthCodeCompletion = std::function<void(std::expected<std::string, AuthorizationError>)>;
    using AccessTokenCompletion = std::function<void(std::expected<AuthPayload, TokenError>)>;

    virtual ~AuthorizationRequesterProtocol() = default;
    virtual void authCode(const std::string& username, const std::string& password, AuthCodeCompletion completion) = 0;
    virtual void accessToken(const std::string& authCode, AccessTokenCompletion completion) = 0;
};

// Thread-safe: all methods (no state besides what the constructor fixes).
class AuthorizationRequester final : public AuthorizationRequesterProtocol {
public:
    AuthorizationRequester(std::string deviceId, std::shared_ptr<OVBackendService> backend);

    void authCode(const std::string& username, const std::string& password, AuthCodeCompletion completion) override;
    void accessToken(const std::string& authCode, AccessTokenCompletion completion) override;

    // The reply rules, on a reply the backend delivered as a JSON object.
    static std::expected<std::string, AuthorizationError> authCodeFromReply(const nlohmann::json& reply);
    static std::expected<AuthPayload, TokenError> payloadFromReply(const nlohmann::json& reply);

    const std::shared_ptr<OVBackendService>& backend() const { return m_backend; }

private:
    // Set once in the constructor.
    const std::string m_deviceId;
    const std::shared_ptr<OVBackendService> m_backend;
};
