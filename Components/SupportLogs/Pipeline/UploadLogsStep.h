// The step of the support-log pipeline that uploads the archive and deletes it afterwards, whatever the
// outcome.
#pragma once

#include <memory>
#include <string>

#include "Common/FileManager/DKFileManagerProtocol.h"
#include "Common/Logger/Logger.h"
#include "Components/SupportLogs/Pipeline/SupportLogsUploaderProtocol.h"
#include "Components/SupportLogs/Steps/Step.h"
#include "Components/SupportLogs/Token/FetchSupportTokenStep.h"

struct UploadedSupportLogs {
    SupportLogsLocation location;
    SupportMetadata metadata;
};

// Made with std::make_shared. Thread-safe: no mutable state; completes on the uploader's thread.
class UploadLogsStep final : public WeaklyPerformedStep<UploadLogsStep, SupportTokenStepOutput, UploadedSupportLogs> {
public:
    // logger: where the step's "[Support] " messages go; null: the shared logger.
    UploadLogsStep(std::shared_ptr<DKFileManagerProtocol> fileManager,
                   std::shared_ptr<SupportLogsUploaderProtocol> logsUploader, std::shared_ptr<Logger> logger = nullptr);

    void run(SupportTokenStepOutput input, Completion completion);

private:
    // Set once in the constructor.
    const std::shared_ptr<DKFileManagerProtocol> m_fileManager;
    const std::shared_ptr<SupportLogsUploaderProtocol> m_logsUploader;
    const std::shared_ptr<Logger> m_logger;
};
