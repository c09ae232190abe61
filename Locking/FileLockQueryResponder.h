// Answers whether a path is locked and by whom: from the lock cache when it holds a valid status, else
// from the service through the requester, storing what it fetched under the cache policy. It can also
// refresh a whole directory's statuses in the background, delayed, at most once at a time per directory.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/Collections/CaseInsensitiveSet.h"
#include "Locking/FileLockQueryOptions.h"
#include "Locking/FileLockTask.h"
#include "Locking/FileLockingLogger.h"
#include "Locking/FileLockingMetricsAggregator.h"
#include "Locking/FileLocksRequester.h"
#include "Locking/FileLocksStorage.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

namespace locking {

// One per gateway. Thread-safe: all methods; m_mutex guards m_scheduledPaths only and is never held while
// calling the storage, the requester, the metrics, the logger or a completion. A cached answer completes
// on the caller's thread before status() returns; a fetched one on the requester's callback thread.
class FileLockQueryResponder : public std::enable_shared_from_this<FileLockQueryResponder> {
public:
    using StatusCompletion = std::function<void(FileLockingResult<FileLockStatus>)>;

    static std::shared_ptr<FileLockQueryResponder> create(std::shared_ptr<FileLocksRequester> requester,
                                                          std::shared_ptr<FileLocksStorage> storage,
                                                          Seconds refreshDelay, Seconds cacheExpirationTime,
                                                          DispatchQueuePtr refreshQueue,
                                                          std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                                          std::shared_ptr<FileLockingLogger> logger);

    void status(const std::string& path, FileLockQueryOptions options, StatusCompletion completion);
    // What status() would answer at once from memory, without calling out: never asks the service nor
    // schedules a refresh. None when status() would (a cache miss that fetches or refreshes the directory).
    std::optional<FileLockStatus> knownStatus(const std::string& path, FileLockQueryOptions options) const;

    const FileLocksStoragePolicy& cachePolicy() const { return m_cachePolicy; }

private:
    FileLockQueryResponder(std::shared_ptr<FileLocksRequester> requester, std::shared_ptr<FileLocksStorage> storage,
                           Seconds refreshDelay, Seconds cacheExpirationTime, DispatchQueuePtr refreshQueue,
                           std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                           std::shared_ptr<FileLockingLogger> logger);
    void scheduleRefresh(const std::string& directory);
    void refresh(const std::string& directory);

    // Set once in the constructor.
    std::shared_ptr<FileLocksRequester> m_requester;
    std::shared_ptr<FileLocksStorage> m_storage;
    Seconds m_refreshDelay;
    std::shared_ptr<FileLockingMetricsAggregator> m_metricsAggregator;
    std::shared_ptr<FileLockingLogger> m_logger;
    DispatchQueuePtr m_refreshQueue;
    FileLocksStoragePolicy m_cachePolicy;
    Mutex m_mutex;
    CanonicalCaseInsensitiveSet m_scheduledPaths GUARDED_BY(m_mutex);  // directories whose refresh is scheduled or running
};

}  // namespace locking
