// Authorization code and token requests with their reply rules.
#include "Components/Authentication/Requesters/AuthorizationRequester.h"

#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"

namespace {
std::optional<std::string> textAt(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

const nlohmann::json* objectAt(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}
}  // namespace

AuthorizationRequester::AuthorizationRequester(std::string deviceId, std::shared_ptr<OVBackendService> backend)
    : m_deviceId(std::move(deviceId)), m_backend(std::move(backend))
{
}

void AuthorizationRequester::authCode(const std::string& username, const std::string& password,
                                      AuthCodeCompletion completion)
{
    auto request = std::make_shared<GenerateAuthCodeRequest>(username, password, m_deviceId);
    auto shared = std::make_shared<AuthCodeCompletion>(std::move(completion));
    m_backend->jsonMetadata(
        request, [shared](nlohmann::json reply, ResponsePtr) { (*shared)(authCodeFromReply(reply)); },
        [shared](BackendError error, ResponsePtr) { (*shared)(std::unexpected(AuthorizationError::fromBackend(error))); });
}

void AuthorizationRequester::accessToken(const std::string& authCode, AccessTokenCompletion completion)
{
    auto request = std::make_shared<AccessTokenRequest>(authCode);
    auto shared = std::make_shared<AccessTokenCompletion>(std::move(completion));
    m_backend->jsonMetadata(
        request, [shared](nlohmann::json reply, ResponsePtr) { (*shared)(payloadFromReply(reply)); },
        [shared](BackendError error, ResponsePtr) { (*shared)(std::unexpected(TokenError::fromBackend(error))); });
}

std::expected<std::string, AuthorizationError> AuthorizationRequester::authCodeFromReply(const nlohmann::json& reply)
{
    using Kind = AuthorizationError::Kind;
    if (auto code = textAt(reply, "auth_code"))
        return *code;
    if (const nlohmann::json* message = objectAt(reply, "message")) {
        if (textAt(*message, "errorCode") == "SERVICE_ACCOUNT_NOT_PERMITTED")
            return std::unexpected(AuthorizationError{.kind = Kind::serviceAccount});
        auto reason = textAt(*message, "lockout_reason");
        if (reason == "USER_LOCKED" || reason == "USER_FAILED_ATTEMPT_PROMPT")
            return std::unexpected(AuthorizationError{.kind = Kind::accountLocked,
                                                      .text = textAt(*message, "duration").value_or("0")});
        auto text = textAt(*message, "errorDescription");
        if (!text)
            text = textAt(*message, "errorMessage");
        if (text)
            return std::unexpected(AuthorizationError{.kind = Kind::denied, .text = *text});
    }
    return std::unexpected(AuthorizationError{.kind = Kind::invalidPassword});
}

std::expected<AuthPayload, TokenError> AuthorizationRequester::payloadFromReply(const nlohmann::json& reply)
{
    using Kind = TokenError::Kind;
    auto topDescription = textAt(reply, "errorDescription");
    if (topDescription == "TFA_REQUIRED")
        return std::unexpected(TokenError{.kind = Kind::tfaRequired});
    if (auto text = topDescription ? topDescription : textAt(reply, "errorMessage"))
        return std::unexpected(TokenError{.kind = Kind::denied, .text = *text});
    if (const nlohmann::json* message = objectAt(reply, "message")) {
        auto text = textAt(*message, "errorMessage");
        if (!text)
            text = textAt(*message, "errorDescription");
        if (text)
            return std::unexpected(TokenError{.kind = Kind::denied, .text = *text});
    }
    auto payload = AuthPayload::decode(reply);
    if (!payload)
        return std::unexpected(TokenError{.kind = Kind::parsing, .error = payload.error()});
    // A reply without an access token signs nobody in: an empty object or an unknown error body must
    // not become a drive without credentials.
    if (!payload->accessToken || payload->accessToken->empty())
        return std::unexpected(TokenError{
            .kind = Kind::parsing,
            .error = Error::make(AuthPayload::kErrorDomain, 4, "The token answer carries no access token")});
    return *payload;
}
