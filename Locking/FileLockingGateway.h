// The file-system daemon's entry to the locking engine, one per mounted drive: locks a file while an
// application has it open, unlocks it when released, renews held locks before they expire, answers and
// marks lock statuses, and is paused and resumed with the connection to the service. It builds the whole
// engine from the host's request executor and forwards each call to the piece that does the work.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Locking/FileLockExpirationMonitor.h"
#include "Locking/FileLockQueries.h"
#include "Locking/FileLockQueryResponder.h"
#include "Locking/FileLockTaskScheduler.h"
#include "Locking/FileLockingGatewayConfiguration.h"
#include "Locking/FileLocksRequestExecutor.h"
#include "Locking/FileLocksStorageListener.h"

namespace locking {

// Owned by the host (shared, so that the renewal handler can hold it weakly). Thread-safe: all methods;
// the gateway holds no lock of its own. Completions run on the thread that delivered the result (the
// debounce queue, the executor's callback thread, or the caller's thread for immediate answers). Created
// paused: nothing is locked and no renewal timer runs until resume().
class FileLockingGateway : public std::enable_shared_from_this<FileLockingGateway> {
public:
    using Completion = FileLockTaskCompletion;
    using ExpirationHandler = std::function<void(const FileLock&)>;

    static std::shared_ptr<FileLockingGateway> create(std::shared_ptr<FileLocksRequestExecutor> executor,
                                                      const FileLockingGatewayConfiguration& configuration,
                                                      std::shared_ptr<FileLocksStorageListener> storageListener,
                                                      std::shared_ptr<FileLockingLogger> logger,
                                                      std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                                      FileLockingEnvironment environment = {});
    // Stops the renewal timer before the engine goes, so no check outlives the gateway.
    ~FileLockingGateway();

    // Locks the file after the debounce delay; on success `expirationHandler` is kept for the path and
    // called if the lock later expires without renewal.
    void lockFile(const std::string& path, ExpirationHandler expirationHandler, Completion completion);
    void unlockFile(const std::string& path, Completion completion);
    void fileLockStatus(const std::string& path, FileLockQueryOptions options, FileLockStatusCompletion completion);
    void remoteFileLock(const std::string& path, FileLockQueryOptions options, RemoteFileLockCompletion completion);
    // The status fileLockStatus() would answer at once from the engine's memory; none when it would ask the
    // service (or refresh the directory) first. Never calls out: it asks nothing and schedules nothing.
    std::optional<FileLockStatus> knownFileLockStatus(const std::string& path, FileLockQueryOptions options) const;
    // Whether a lock (unlock) of the path is waiting out its debounce delay; a released task does not count.
    bool isFileLockScheduled(const std::string& path) const;
    bool isFileUnlockScheduled(const std::string& path) const;
    // Caches the path as locked by another user, or as unlocked, under the query cache policy.
    void markLocked(const std::string& path, const FileLockOwner& owner, std::optional<Collaboration> collaboration);
    void markUnlocked(const std::string& path);
    // Both empty the status cache. pause() stops new lock tasks from starting (the renewal timer keeps
    // running); resume() starts the waiting tasks and (re)starts the renewal timer.
    void pause();
    void resume();

private:
    FileLockingGateway(std::shared_ptr<FileLocksStorage> storage, std::shared_ptr<FileLockQueryResponder> queryResponder,
                       std::shared_ptr<FileLockTaskScheduler> tasksScheduler,
                       std::shared_ptr<FileLockExpirationMonitor> expirationMonitor,
                       std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                       std::shared_ptr<FileLockingLogger> logger);
    void scheduleLockRenewal(const FileLock& lock);

    // Set once in the constructor.
    std::shared_ptr<FileLocksStorage> m_storage;
    std::shared_ptr<FileLockQueryResponder> m_queryResponder;
    std::shared_ptr<FileLockTaskScheduler> m_tasksScheduler;
    std::shared_ptr<FileLockExpirationMonitor> m_expirationMonitor;
    std::shared_ptr<FileLockingMetricsAggregator> m_metricsAggregator;
    std::shared_ptr<FileLockingLogger> m_logger;
};

}  // namespace locking
