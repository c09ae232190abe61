// The request to the support-log service that mails support the user's message with the link to the
// uploaded logs.
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/APIClient/BackendService/BaseRequest.h"

class EmailSupportRequest final : public BaseRequest {
public:
    static constexpr const char* kEndpoint = "/rest/public/1.0/ClientSupportIssue/sendMailToSupport";

    // POST with a JSON body of ten texts; an absent contact is sent as the empty text.
    EmailSupportRequest(const std::string& username, const std::string& email, const std::string& message,
                        const std::optional<std::string>& contact, const std::string& appVersion,
                        const std::string& osVersion, const std::string& logFileLink, const std::string& logFilePath);
};

using OVEmailSupportRequest = EmailSupportRequest;
