// Runs whole-file downloads: one record per file version (lower-cased path ":" entry id) in a task
// table, pieces handed to the downloaded-files storage as they arrive, progress reported as a running
// byte count. While a version is in the table its ranges are read from the storage.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "Modules/Download/Public/DownloadInterfaces.h"
#include "Platform/Dispatch/Mutex.h"

namespace download {

// True when `path` is `directory` or lies below it (components compared ignoring letter case).
bool isPathInside(const std::string& path, const std::string& directory);

// Thread-safe: all methods. m_mutex guards m_downloadTasks and is never held while the host is called.
class FileDownloadCoordinator : public std::enable_shared_from_this<FileDownloadCoordinator> {
public:
    using Progress = std::function<void(std::uint64_t)>;
    using Completion = std::function<void(Expected<DownloadInfoPtr>)>;

    static std::shared_ptr<FileDownloadCoordinator> create(std::shared_ptr<FileDownloader> fileDownloader,
                                                           std::shared_ptr<DownloadedFilesStorage> fileStorage,
                                                           std::shared_ptr<DownloadLogger> logger,
                                                           std::shared_ptr<MetricsAggregator> metricsAggregator);

    // Returns the task key. A version already downloading is left alone: this request gets no callback.
    std::string download(const std::string& path, const std::optional<std::string>& groupId, const std::string& entryId,
                         const Attributes& attributes, Progress progress, Completion completion);
    std::optional<std::string> read(const std::string& path, const std::string& entryId, std::int64_t offset,
                                    std::int64_t size);
    // The range from the version's running download when its file holds it; none otherwise, quietly (no
    // line, no metrics): for a caller that knows the download runs and handles its end itself.
    std::optional<std::string> readRunning(const std::string& path, const std::string& entryId, std::int64_t offset,
                                           std::int64_t size);
    void cancel(const std::string& path, const std::optional<std::string>& entryId);
    bool isDownloadInProgress(const std::string& path, const std::optional<std::string>& entryId);
    bool isDownloadInProgressInDirectory(const std::string& directory);
    void moveDownload(const std::string& from, const std::string& to);

    static std::string taskKey(const std::string& path, const std::string& entryId);

private:
    FileDownloadCoordinator() = default;
    // `generation`: the download the callback belongs to. A version downloaded again gets a new one, so the
    // late callbacks of an ended transfer never touch the record, the storage or the caller of the next.
    void handleData(const std::string& key, std::uint64_t generation, const std::string& path, const std::string& entryId,
                    const std::string& data, const Progress& progress, const Completion& completion);
    void handleEnd(const std::string& key, std::uint64_t generation, const std::string& path, const std::string& entryId,
                   const Status& result, const Completion& completion);
    // The key's record while it is still the download of `generation`.
    DownloadInfoPtr recordLocked(const std::string& key, std::uint64_t generation) REQUIRES(m_mutex);
    void eraseLocked(const std::string& key, std::uint64_t generation) REQUIRES(m_mutex);

    // Set once in create().
    std::shared_ptr<FileDownloader> m_fileDownloader;
    std::shared_ptr<DownloadedFilesStorage> m_fileStorage;
    std::shared_ptr<DownloadLogger> m_logger;
    std::shared_ptr<MetricsAggregator> m_metricsAggregator;
    // Guarded by m_mutex.
    Mutex m_mutex;
    std::map<std::string, DownloadInfoPtr> m_downloadTasks GUARDED_BY(m_mutex);
    std::map<std::string, std::uint64_t> m_generations GUARDED_BY(m_mutex);  // of the keys in m_downloadTasks
    std::uint64_t m_lastGeneration GUARDED_BY(m_mutex) = 0;
};

}  // namespace download
