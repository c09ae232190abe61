// A download host that keeps and fetches no whole files, for tests and benchmarks that only read ranges:
// every range read goes through chunks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Modules/Download/Public/DownloadInterfaces.h"

namespace download {

// Keeps no whole files, for hosts that only read ranges: every range read goes through chunks.
class NoDownloadedFilesStorage : public DownloadedFilesStorage {
public:
    Status prepareStorage(const DownloadInfo&) override { return makeUnexpected(noWholeFiles()); }
    Status save(const std::string&, const DownloadInfo&) override { return makeUnexpected(noWholeFiles()); }
    Status updateStorage(const DownloadInfo&) override { return {}; }
    std::optional<std::string> readData(const DownloadInfo&, std::int64_t, std::int64_t) override { return std::nullopt; }
    static Error noWholeFiles() { return Error::make("com.orvane.download", 1, "This host keeps no whole files"); }
};

// Downloads no whole files: every request fails at once.
class NoFileDownloader : public FileDownloader {
public:
    std::shared_ptr<TransferTask> download(const std::string&, const std::string&, std::function<void(const std::string&)>,
                                           std::function<void(Status)> completion) override
    {
        completion(makeUnexpected(NoDownloadedFilesStorage::noWholeFiles()));
        return nullptr;
    }
};

}  // namespace download
