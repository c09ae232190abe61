/*
 * Builds a storage, a requester and a query responder, then forwards both kinds of status query to
 * FileLockQueries with that responder. Gateway and responder share one storage, so statuses fed in
 * through storeSynchronization() land in the storage the responder was given. Pausing and resuming
 * set no flag: queries are forwarded the same way in between.
 */
#include "Locking/FileLockingPassiveGateway.h"

#include "Locking/LockingActionScope.h"

namespace locking {

// Members are initialized in the order the header declares them, so m_storage exists before the
// responder that takes it. The responder gets copies of metricsAggregator and logger because the
// last two members move from those parameters; declaring these members earlier would hand the
// responder null pointers. An empty clock or refresh queue in the environment is replaced
// separately, so a host may supply just one of them.
FileLockingPassiveGateway::FileLockingPassiveGateway(std::shared_ptr<FileLocksRequestExecutor> executor,
                                                     const FileLockingGatewayConfiguration& configuration,
                                                     std::shared_ptr<FileLocksStorageListener> storageListener,
                                                     std::shared_ptr<FileLockingLogger> logger,
                                                     std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                                     FileLockingEnvironment environment)
    : m_storage(FileLocksStorage::create(std::move(storageListener), environment.currentDateProvider
                                                                         ? environment.currentDateProvider
                                                                         : FileLocksStorage::systemClock())),
      m_queryResponder(FileLockQueryResponder::create(
          FileLocksRequester::create(configuration.limitOfRetries(), std::move(executor)), m_storage,
          configuration.refreshDelay(), configuration.cacheExpirationTime(),
          environment.refreshQueue ? environment.refreshQueue : DispatchQueue::global(), metricsAggregator, logger)),
      m_metricsAggregator(std::move(metricsAggregator)), m_logger(std::move(logger))
{
}

void FileLockingPassiveGateway::fileLockStatus(const std::string& path, FileLockQueryOptions options,
                                               FileLockStatusCompletion completion)
{
    FileLockQueries::fileLockStatus(*m_queryResponder, m_metricsAggregator, m_logger, path, options, std::move(completion));
}

void FileLockingPassiveGateway::remoteFileLock(const std::string& path, FileLockQueryOptions options,
                                               RemoteFileLockCompletion completion)
{
    FileLockQueries::remoteFileLock(*m_queryResponder, m_metricsAggregator, m_logger, path, options, std::move(completion));
}

void FileLockingPassiveGateway::pause()
{
    LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingSchedulingPaused, {}});
    LockingLog::info(m_logger.get(), "Locking scheduling paused");
    m_storage->clearRemoteLockStatuses();
}

void FileLockingPassiveGateway::resume()
{
    LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingSchedulingResumed, {}});
    LockingLog::info(m_logger.get(), "Locking scheduling resumed");
    // Also drops the remote statuses stored since pause().
    m_storage->clearRemoteLockStatuses();
}

}  // namespace locking
