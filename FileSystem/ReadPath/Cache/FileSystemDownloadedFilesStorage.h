// Where a full download of a cloud file is written while it runs (a temporary file under
// ".DownloadCache"), read from while it is incomplete, and turned into the file's cache copy when it
// succeeds. A cache copy that has an open writer or an upload waiting is never replaced.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "FileSystem/Metadata/MetadataStorage.h"
#include "Modules/Download/Public/DownloadInterfaces.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex guards the table of running downloads; file work runs outside it,
// reads with positional reads so that readers never share a file position).
class FileSystemDownloadedFilesStorage final : public download::DownloadedFilesStorage {
public:
    // True when the cache copy of the cloud path must not be replaced now (an open writer, a pending
    // upload).
    using CacheCopyInUse = std::function<bool(const std::string& cloudPath)>;

    // `metadata` must outlive the storage. `downloadCachePath` lies inside `cachePath`.
    FileSystemDownloadedFilesStorage(std::filesystem::path cachePath, std::filesystem::path downloadCachePath,
                                     MetadataStorage& metadata, CacheCopyInUse cacheCopyInUse);
    ~FileSystemDownloadedFilesStorage() override;

    Status prepareStorage(const download::DownloadInfo& info) override;
    Status save(const std::string& data, const download::DownloadInfo& info) override;
    Status updateStorage(const download::DownloadInfo& info) override;
    std::optional<std::string> readData(const download::DownloadInfo& info, std::int64_t offset, std::int64_t size) override;

    // The cache copy of a cloud path (checked to stay under the cache folder).
    Expected<std::filesystem::path> cachePathFor(const std::string& cloudPath) const;

private:
    struct Running {
        std::filesystem::path temporaryPath;
        int writeDescriptor = -1;
        int readDescriptor = -1;
        int readers = 0;       // reads in progress
        bool finished = false; // close when the last reader leaves
    };
    void closeLocked(Running& running) REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::filesystem::path m_cachePath;
    const std::filesystem::path m_downloadCachePath;
    MetadataStorage& m_metadata;
    const CacheCopyInUse m_cacheCopyInUse;
    Mutex m_mutex;
    // Guarded by m_mutex: by download id.
    std::map<std::string, std::shared_ptr<Running>> m_running GUARDED_BY(m_mutex);
};
