// Uploads a support-log archive to the support-log service.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "Components/SupportLogs/Pipeline/SupportLogsLocation.h"
#include "Components/SupportLogs/Token/SupportMetadata.h"

// Contract: upload calls its completion exactly once, with a location or an error, on the backend's
// callback thread (or the caller's thread when nothing was sent).
class SupportLogsUploaderProtocol {
public:
    using Completion = std::function<void(std::optional<SupportLogsLocation>, std::optional<Error>)>;

    virtual ~SupportLogsUploaderProtocol() = default;
    virtual void upload(const std::filesystem::path& filePath, const SupportMetadata& metadata,
                        Completion completion) = 0;
};
