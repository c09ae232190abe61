// The application's entry to the locking engine, one per connected drive: answers lock statuses from its
// own cache or the service and never locks anything. Its cache can be fed from outside through
// storeSynchronization() (for example with the daemon's reports).
#pragma once

#include <memory>
#include <string>

#include "Locking/FileLockQueries.h"
#include "Locking/FileLockQueryResponder.h"
#include "Locking/FileLockingGatewayConfiguration.h"
#include "Locking/FileLocksRequestExecutor.h"
#include "Locking/FileLocksStorageListener.h"

namespace locking {

// Owned by the host. Thread-safe: all methods; the responder and the storage guard their own state.
class FileLockingPassiveGateway {
public:
    // Uses limitOfRetries, refreshDelay and cacheExpirationTime of the configuration; the environment's
    // clock and refresh queue (the timer and debounce queues are not used).
    FileLockingPassiveGateway(std::shared_ptr<FileLocksRequestExecutor> executor,
                              const FileLockingGatewayConfiguration& configuration,
                              std::shared_ptr<FileLocksStorageListener> storageListener,
                              std::shared_ptr<FileLockingLogger> logger,
                              std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                              FileLockingEnvironment environment = {});

    void fileLockStatus(const std::string& path, FileLockQueryOptions options, FileLockStatusCompletion completion);
    void remoteFileLock(const std::string& path, FileLockQueryOptions options, RemoteFileLockCompletion completion);
    // Both only empty the status cache (there is nothing to pause) and report it.
    void pause();
    void resume();

    FileLocksStoreSynchronization& storeSynchronization() const { return *m_storage; }

private:
    // Set once in the constructor.
    std::shared_ptr<FileLocksStorage> m_storage;
    std::shared_ptr<FileLockQueryResponder> m_queryResponder;
    std::shared_ptr<FileLockingMetricsAggregator> m_metricsAggregator;
    std::shared_ptr<FileLockingLogger> m_logger;
};

}  // namespace locking
