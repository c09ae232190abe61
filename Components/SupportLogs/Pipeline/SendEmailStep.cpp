#include "Components/SupportLogs/Pipeline/SendEmailStep.h"

SendEmailStep::SendEmailStep(std::shared_ptr<SupportEmailSenderProtocol> mailSender, std::shared_ptr<Logger> logger)
    : m_mailSender(std::move(mailSender)), m_logger(std::move(logger))
{
}

void SendEmailStep::run(SupportMessageToSend input, Completion completion)
{
    LogDebug("[Support] Sending an email...", nullptr, m_logger);
    m_mailSender->send(input.message, *input.metadata.drive, input.metadata.token,
                       [completion, logger = m_logger](std::optional<Error> error) {
                           if (error) {
                               LogError("[Support] Sending email failed", {{"error", errorMessage(*error)}}, logger);
                               completion(SupportEmailSent{}, std::move(error));
                               return;
                           }
                           LogDebug("[Support] Sending email succeeded", nullptr, logger);
                           completion(SupportEmailSent{}, std::nullopt);
                       });
}
