#include "Components/SupportLogs/Pipeline/UploadLogsStep.h"

UploadLogsStep::UploadLogsStep(std::shared_ptr<DKFileManagerProtocol> fileManager,
                               std::shared_ptr<SupportLogsUploaderProtocol> logsUploader, std::shared_ptr<Logger> logger)
    : m_fileManager(std::move(fileManager)), m_logsUploader(std::move(logsUploader)), m_logger(std::move(logger))
{
}

void UploadLogsStep::run(SupportTokenStepOutput input, Completion completion)
{
    LogDebug("[Support] Uploading logs...", nullptr, m_logger);
    std::filesystem::path archive = input.source;
    auto metadata = input.metadata;
    m_logsUploader->upload(
        archive, metadata,
        [archive, metadata, completion, fileManager = m_fileManager, logger = m_logger](
            std::optional<SupportLogsLocation> location, std::optional<Error> error) {
            (void)fileManager->removeItemAtPath(archive);
            if (location) {
                completion(UploadedSupportLogs{std::move(*location), metadata}, std::nullopt);
                return;
            }
            LogError("[Support] Uploading logs failed", {{"error", error ? errorMessage(*error) : ""}}, logger);
            completion(std::nullopt, std::move(error));
        });
}
