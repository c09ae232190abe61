// User-name validation, trusted-address check and forgot-password request.
#include "Components/Authentication/Requesters/AuthorizationMetadataRequester.h"

#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"

AuthorizationMetadataRequester::AuthorizationMetadataRequester(std::string deviceId,
                                                               std::shared_ptr<OVBackendService> backend)
    : m_deviceId(std::move(deviceId)), m_backend(std::move(backend))
{
}

void AuthorizationMetadataRequester::forgotPassword(const std::string& userIdentifier, ForgotPasswordCompletion completion)
{
    auto shared = std::make_shared<ForgotPasswordCompletion>(std::move(completion));
    m_backend->jsonMetadata(
        std::make_shared<ForgotPasswordRequest>(userIdentifier), [shared](nlohmann::json, ResponsePtr) { (*shared)({}); },
        [shared](BackendError error, ResponsePtr) {
            (*shared)(std::unexpected(DataCheckError::fromBackend(error, /*tellInsecure=*/false)));
        });
}

void AuthorizationMetadataRequester::validateUsername(const std::string& username, ValidateUsernameCompletion completion)
{
    auto shared = std::make_shared<ValidateUsernameCompletion>(std::move(completion));
    m_backend->jsonMetadata(
        std::make_shared<ValidateUsernameRequest>(m_deviceId, username),
        [shared](nlohmann::json reply, ResponsePtr) {
            auto domain = Domain::decode(reply);
            if (!domain)
                (*shared)(std::unexpected(DataCheckError{.kind = DataCheckError::Kind::parsing, .error = domain.error()}));
            else
                (*shared)(std::move(*domain));
        },
        [shared](BackendError error, ResponsePtr) {
            (*shared)(std::unexpected(DataCheckError::fromBackend(error, /*tellInsecure=*/true)));
        });
}

void AuthorizationMetadataRequester::checkTrustedIp(const std::string& authCode, TrustedIpCompletion completion)
{
    auto shared = std::make_shared<TrustedIpCompletion>(std::move(completion));
    m_backend->jsonMetadata(
        std::make_shared<CheckTrustedIpRequest>(authCode),
        [shared](nlohmann::json reply, ResponsePtr) { (*shared)(isTrusted(reply)); },
        [shared](BackendError error, ResponsePtr) {
            (*shared)(std::unexpected(DataCheckError::fromBackend(error, /*tellInsecure=*/false)));
        });
}

bool AuthorizationMetadataRequester::isTrusted(const nlohmann::json& reply)
{
    auto response = reply.find("response");
    if (response == reply.end() || !response->is_object())
        return false;
    auto result = response->find("result");
    return result != response->end() && result->is_string() && result->get<std::string>() == "allow";
}
