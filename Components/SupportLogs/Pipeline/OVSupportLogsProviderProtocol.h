// What callers hold to send support logs: one operation that packs, uploads and (for contact support)
// mails the logs, and reports one result.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Error.h"

// Contract: sendWithMessage packs the logs on the calling thread and returns; the token, upload and e-mail
// continue on the backend's threads. The completion is called exactly once, on the thread of the last
// callback, with no error on success or the first error.
class OVSupportLogsProviderProtocol {
public:
    using Completion = std::function<void(std::optional<Error>)>;

    virtual ~OVSupportLogsProviderProtocol() = default;
    virtual void sendWithMessage(const std::string& message, const std::string& contact, Completion completion) = 0;
};
