// Where a full download of a cloud file is written while it runs (a temporary file under
// ".DownloadCache"), read from while it is incomplete, and turned into the file's cache copy when it
// succeeds. Reads of a running download go through a pool of read descriptors (at most ten kept per
// download). A cache copy that has an open writer or an upload waiting is never replaced. On a full disk
// the read cache's space keeper makes room for a download's bytes, and learns of every copy it makes.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/ReadPath/Cache/ChunkCacheSpace.h"
#include "FileSystem/ReadPath/Cache/FileHandleReadingPool.h"
#include "Modules/Download/Public/DownloadInterfaces.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex guards the table of running downloads and the replacing callback; file
// work and the callbacks run outside it, each read through a descriptor of the download's reading pool).
class FileSystemDownloadedFilesStorage final : public download::DownloadedFilesStorage {
public:
    // True when the cache copy of the cloud path must not be replaced now (an open writer, a pending
    // upload).
    using CacheCopyInUse = std::function<bool(const std::string& cloudPath)>;
    // Runs `replace` (which puts the finished download in place of the cache copy, and tells whether it
    // did) where no open can take the copy meanwhile, unless the copy is in use; the owner of the opens
    // gives it (the cloud file system). False when `replace` did not run or failed. Without it the copy is
    // replaced once CacheCopyInUse said no, and a save handed to upload in between would lose its edit.
    using ReplaceCopy = std::function<bool(const std::string& cloudPath, const std::function<bool()>& replace)>;

    // `metadata` must outlive the storage. `downloadCachePath` lies inside `cachePath`. `space` none: a
    // store that finds no room fails at once.
    FileSystemDownloadedFilesStorage(std::filesystem::path cachePath, std::filesystem::path downloadCachePath,
                                     MetadataStorage& metadata, CacheCopyInUse cacheCopyInUse,
                                     std::shared_ptr<ChunkCacheSpace> space = nullptr);
    ~FileSystemDownloadedFilesStorage() override;

    Status prepareStorage(const download::DownloadInfo& info) override;
    Status save(const std::string& data, const download::DownloadInfo& info) override;
    // Makes a succeeded download the cache copy of its file, unless the copy is in use or the metadata store
    // has no record of the file (deleted, or known only to its folder's listing): then the download is
    // dropped and the answer is EBUSY (nobody records the copy as this version).
    Status updateStorage(const download::DownloadInfo& info) override;
    std::optional<std::string> readData(const download::DownloadInfo& info, std::int64_t offset, std::int64_t size) override;

    // Once the owner of the opens exists (see ReplaceCopy).
    void setReplaceCopy(ReplaceCopy replace);

    // The cache copy of a cloud path (checked to stay under the cache folder).
    Expected<std::filesystem::path> cachePathFor(const std::string& cloudPath) const;

private:
    struct Running {
        explicit Running(std::filesystem::path temporary) : temporaryPath(temporary), readHandles(std::move(temporary)) {}
        ~Running();
        const std::filesystem::path temporaryPath;
        int writeDescriptor = -1;
        FileHandleReadingPool readHandles;
    };

    // Set once in the constructor.
    const std::filesystem::path m_cachePath;
    const std::filesystem::path m_downloadCachePath;
    MetadataStorage& m_metadata;
    const CacheCopyInUse m_cacheCopyInUse;
    const std::shared_ptr<ChunkCacheSpace> m_space;
    Mutex m_mutex;
    // Guarded by m_mutex: by download id.
    std::map<std::string, std::shared_ptr<Running>> m_running GUARDED_BY(m_mutex);
    ReplaceCopy m_replaceCopy GUARDED_BY(m_mutex);  // called without the lock
};
