#include "Components/SupportLogs/Pipeline/SupportEmailSender.h"

#include "Components/SupportLogs/Token/EmailSupportRequest.h"

namespace {
bool isSuccessStatus(int status)
{
    return (status >= 200 && status <= 208) || status == 226;
}
}

Error SupportEmailSenderError::sendingFailed(const std::string& reason)
{
    return Error::make(kDomain, static_cast<int>(Code::sendingFailed), "Sending email failed: " + reason);
}

SupportEmailSender::SupportEmailSender(std::string appVersion, std::string osVersion,
                                       std::shared_ptr<OVBackendProvider> backendProvider)
    : m_appVersion(std::move(appVersion)), m_osVersion(std::move(osVersion)),
      m_backendProvider(std::move(backendProvider))
{
}

void SupportEmailSender::send(const SupportMessage& message, const Drive& drive, const SupportToken& token,
                              Completion completion)
{
    auto request = std::make_shared<EmailSupportRequest>(token.username(), token.email(), message.message,
                                                         message.contact, m_appVersion, m_osVersion,
                                                         message.logsLocation.link, message.logsLocation.path);
    auto backend = m_backendProvider->supportBackendForDrive(drive, token);
    if (!backend) {
        completion(SupportEmailSenderError::sendingFailed("No support backend for the drive"));
        return;
    }
    backend->jsonMetadata(
        request,
        [completion](nlohmann::json reply, ResponsePtr response) {
            if (response && response->isHTTP && isSuccessStatus(response->statusCode)) {
                completion(std::nullopt);
                return;
            }
            auto found = reply.is_object() ? reply.find("message") : reply.end();
            bool hasText = reply.is_object() && found != reply.end() && found->is_string();
            completion(SupportEmailSenderError::sendingFailed(hasText ? found->get<std::string>() : "Unknown error"));
        },
        [completion](BackendError error, ResponsePtr) { completion(error.toError()); });
}
