// Uploads a support-log archive through the support backend of the drive and token, with its size and
// modification time (HTTP date, GMT) in the request's headers, and decodes where the service stored it.
#pragma once

#include <chrono>
#include <memory>

#include "Common/FileManager/DKFileManagerProtocol.h"
#include "Components/SupportLogs/Pipeline/SupportLogsUploaderProtocol.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"

struct SupportLogsUploaderError {
    static constexpr const char* kDomain = "SupportLogsUploaderError";
    enum class Code : int { noSuchFile = 0 };

    // "The log file to upload does not exist"
    static Error noSuchFile();
};

// Thread-safe: no mutable state (the date text is formatted without locale or time-zone state).
class SupportLogsUploader final : public SupportLogsUploaderProtocol {
public:
    SupportLogsUploader(std::shared_ptr<OVBackendProvider> backendProvider,
                        std::shared_ptr<DKFileManagerProtocol> fileManager);

    void upload(const std::filesystem::path& filePath, const SupportMetadata& metadata, Completion completion) override;

    // "EEE, dd MMM yyyy HH:mm:ss GMT" in GMT with English names, whatever the machine's zone and language.
    static std::string httpDate(std::chrono::system_clock::time_point time);

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const std::shared_ptr<DKFileManagerProtocol> m_fileManager;
};
