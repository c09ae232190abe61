#include "Components/SupportLogs/Token/EmailSupportRequest.h"

namespace {
BaseRequest::Fields emailFields(nlohmann::json parameters)
{
    BaseRequest::Fields fields;
    fields.endpoint = EmailSupportRequest::kEndpoint;
    fields.parameters = std::move(parameters);
    fields.headers = {{"Content-Type", "application/json"}};
    fields.method = HTTPMethod::post;
    fields.encoding = ParameterEncoding::json;
    fields.timeout = std::chrono::seconds(60);
    fields.vortiqSupported = true;
    return fields;
}
}

EmailSupportRequest::EmailSupportRequest(const std::string& username, const std::string& email,
                                         const std::string& message, const std::optional<std::string>& contact,
                                         const std::string& appVersion, const std::string& osVersion,
                                         const std::string& logFileLink, const std::string& logFilePath)
    : BaseRequest("EmailSupportRequest", emailFields({{"mailSubject", "OrvaneConnect Logs"},
                                                      {"mailMessage", message},
                                                      {"userContact", contact.value_or("")},
                                                      {"clientName", "OrvaneConnect"},
                                                      {"clientVersion", appVersion},
                                                      {"clientOS", osVersion},
                                                      {"logFilePath", logFilePath},
                                                      {"logFileLink", logFileLink},
                                                      {"clientUserName", username},
                                                      {"clientUserEmail", email}}))
{
}
