#include "Components/SupportLogs/Pipeline/SupportLogsProvider.h"

#include <charconv>

#include "Components/SupportLogs/Steps/CombineSteps.h"
#include "Components/SupportLogs/Steps/MappedStep.h"

SupportLogsProvider::SupportLogsProvider(std::shared_ptr<FetchSupportTokenStep> fetchToken,
                                         std::shared_ptr<UploadLogsStep> uploadLogs,
                                         std::shared_ptr<SendEmailStep> sendMail,
                                         std::shared_ptr<PrepareLogsStep> prepareLogs,
                                         CurrentDateProvider currentDateProvider,
                                         std::filesystem::path logsDestinationFolder)
    : m_fetchToken(std::move(fetchToken)), m_uploadLogs(std::move(uploadLogs)), m_sendMail(std::move(sendMail)),
      m_prepareLogs(std::move(prepareLogs)), m_currentDateProvider(std::move(currentDateProvider)),
      m_logsDestinationFolder(std::move(logsDestinationFolder))
{
}

std::string SupportLogsProvider::timeText(std::chrono::system_clock::time_point time)
{
    double seconds = std::chrono::duration<double>(time.time_since_epoch()).count();
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

void SupportLogsProvider::sendWithMessage(const std::string& message, const std::string& contact,
                                          Completion completion)
{
    std::string time = timeText(m_currentDateProvider());
    std::filesystem::path workFolder = m_logsDestinationFolder / time;
    std::filesystem::path archive = workFolder.parent_path() / (kArchivePrefix + time + ".zip");

    auto uploadAndMessage = MappedStep<SupportTokenStepOutput, UploadedSupportLogs, SupportMessageToSend>(
        AnyStep<SupportTokenStepOutput, UploadedSupportLogs>(m_uploadLogs),
        [message, contact](UploadedSupportLogs uploaded) {
            return SupportMessageToSend{SupportMessage{message, contact, std::move(uploaded.location)},
                                        std::move(uploaded.metadata)};
        });
    auto chain = combine(
        combine(combine(AnyStep<SupportLogsArchivePaths, std::string>(m_prepareLogs),
                        AnyStep<std::string, SupportTokenStepOutput>(m_fetchToken)),
                AnyStep<SupportTokenStepOutput, SupportMessageToSend>(uploadAndMessage.perform())),
        AnyStep<SupportMessageToSend, SupportEmailSent>(m_sendMail));

    chain.perform()(SupportLogsArchivePaths{workFolder.string(), archive.string()},
                    [completion](std::optional<SupportEmailSent> sent, std::optional<Error> error) {
                        if (error) {
                            completion(std::move(error));
                            return;
                        }
                        if (!sent) {
                            // A step ended without output or error: the provider was released meanwhile.
                            completion(Error::make(kErrorDomain, -1, "Sending the support logs was abandoned"));
                            return;
                        }
                        completion(std::nullopt);
                    });
}
