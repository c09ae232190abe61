// Mails support through the support-log service: the user's message and contact, the client's versions
// and the link to the uploaded logs, sent with the support token.
#pragma once

#include <memory>
#include <string>

#include "Components/SupportLogs/Pipeline/SupportEmailSenderProtocol.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"

struct SupportEmailSenderError {
    static constexpr const char* kDomain = "SupportEmailSenderError";
    enum class Code : int { sendingFailed = 0 };

    // "Sending email failed: <reason>"
    static Error sendingFailed(const std::string& reason);
};

// Thread-safe: no mutable state. Completes on the backend's callback thread.
class SupportEmailSender final : public SupportEmailSenderProtocol {
public:
    SupportEmailSender(std::string appVersion, std::string osVersion, std::shared_ptr<OVBackendProvider> backendProvider);

    // Success only for a reply with a success status (200 to 208, 226); another status fails with
    // sendingFailed and the reply's "message" text, or "Unknown error".
    void send(const SupportMessage& message, const Drive& drive, const SupportToken& token,
              Completion completion) override;

private:
    // Set once in the constructor.
    const std::string m_appVersion;
    const std::string m_osVersion;
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
};
