// Carries out one request for support logs as a chain of steps: pack the logs, obtain a support token,
// upload the archive, build the message with the upload's link and send the e-mail. Each run names its
// work folder and archive after the time of the run.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "Components/SupportLogs/Collection/PrepareLogsStep.h"
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"
#include "Components/SupportLogs/Pipeline/SendEmailStep.h"
#include "Components/SupportLogs/Pipeline/UploadLogsStep.h"
#include "Components/SupportLogs/Token/FetchSupportTokenStep.h"

// Owns its steps; a run in progress holds them weakly, so releasing the provider abandons the run (the
// completion then gets an "abandoned" error). Thread-safe: runs may overlap when their times differ.
class SupportLogsProvider final : public OVSupportLogsProviderProtocol {
public:
    static constexpr const char* kErrorDomain = "com.orvane.supportlogs.error";
    static constexpr const char* kArchivePrefix = "orvane_drive_logs_";

    using CurrentDateProvider = std::function<std::chrono::system_clock::time_point()>;

    SupportLogsProvider(std::shared_ptr<FetchSupportTokenStep> fetchToken, std::shared_ptr<UploadLogsStep> uploadLogs,
                        std::shared_ptr<SendEmailStep> sendMail, std::shared_ptr<PrepareLogsStep> prepareLogs,
                        CurrentDateProvider currentDateProvider, std::filesystem::path logsDestinationFolder);

    void sendWithMessage(const std::string& message, const std::string& contact, Completion completion) override;

    // The run's time as text: seconds since 1970, the shortest decimal that reads back as the same number.
    static std::string timeText(std::chrono::system_clock::time_point time);
    const std::filesystem::path& logsDestinationFolder() const { return m_logsDestinationFolder; }

private:
    // Set once in the constructor.
    const std::shared_ptr<FetchSupportTokenStep> m_fetchToken;
    const std::shared_ptr<UploadLogsStep> m_uploadLogs;
    const std::shared_ptr<SendEmailStep> m_sendMail;
    const std::shared_ptr<PrepareLogsStep> m_prepareLogs;
    const CurrentDateProvider m_currentDateProvider;
    const std::filesystem::path m_logsDestinationFolder;
};
