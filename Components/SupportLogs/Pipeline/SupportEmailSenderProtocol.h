// Sends the support e-mail for an uploaded support-log archive.
#pragma once

#include <functional>
#include <optional>

#include "Components/SupportLogs/Pipeline/SupportMessage.h"
#include "Components/SupportLogs/Token/SupportMetadata.h"

// Contract: send calls its completion exactly once, with no error on success.
class SupportEmailSenderProtocol {
public:
    using Completion = std::function<void(std::optional<Error>)>;

    virtual ~SupportEmailSenderProtocol() = default;
    virtual void send(const SupportMessage& message, const Drive& drive, const SupportToken& token,
                      Completion completion) = 0;
};
