// The e-mail sender of log pulls requested by the service: no e-mail is sent.
#pragma once

#include "Components/SupportLogs/Pipeline/SupportEmailSenderProtocol.h"

// Thread-safe: no state. Completes at once on the calling thread.
class NoOpEmailSender final : public SupportEmailSenderProtocol {
public:
    void send(const SupportMessage&, const Drive&, const SupportToken&, Completion completion) override
    {
        completion(std::nullopt);
    }
};
