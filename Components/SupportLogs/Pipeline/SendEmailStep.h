// The last step of the support-log pipeline: sends the support e-mail with the upload's link.
#pragma once

#include <memory>
#include <variant>

#include "Common/Logger/Logger.h"
#include "Components/SupportLogs/Pipeline/SupportEmailSenderProtocol.h"
#include "Components/SupportLogs/Steps/Step.h"

struct SupportMessageToSend {
    SupportMessage message;
    SupportMetadata metadata;
};

// The empty output of the e-mail step.
using SupportEmailSent = std::monostate;

// Made with std::make_shared. Thread-safe: no mutable state; completes on the sender's thread.
class SendEmailStep final : public WeaklyPerformedStep<SendEmailStep, SupportMessageToSend, SupportEmailSent> {
public:
    // logger: where the step's "[Support] " messages go; null: the shared logger.
    explicit SendEmailStep(std::shared_ptr<SupportEmailSenderProtocol> mailSender, std::shared_ptr<Logger> logger = nullptr);

    // Completes with the empty output in both cases, and the sender's error when it failed.
    void run(SupportMessageToSend input, Completion completion);

private:
    // Set once in the constructor.
    const std::shared_ptr<SupportEmailSenderProtocol> m_mailSender;
    const std::shared_ptr<Logger> m_logger;
};
