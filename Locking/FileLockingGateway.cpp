#include "Locking/FileLockingGateway.h"

#include "Locking/FileLockTaskDebouncer.h"
#include "Locking/LockingActionScope.h"

namespace locking {

namespace {
constexpr const char* kSchedulingQueueLabel = "com.orvane.locking.scheduling";
}

std::shared_ptr<FileLockingGateway> FileLockingGateway::create(
    std::shared_ptr<FileLocksRequestExecutor> executor, const FileLockingGatewayConfiguration& configuration,
    std::shared_ptr<FileLocksStorageListener> storageListener, std::shared_ptr<FileLockingLogger> logger,
    std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator, FileLockingEnvironment environment)
{
    if (!environment.currentDateProvider)
        environment.currentDateProvider = FileLocksStorage::systemClock();
    if (!environment.renewalTimerQueue)
        environment.renewalTimerQueue = DispatchQueue::main();
    if (!environment.debounceQueue)
        environment.debounceQueue = DispatchQueue::createConcurrent(kSchedulingQueueLabel);
    if (!environment.refreshQueue)
        environment.refreshQueue = DispatchQueue::global();

    auto storage = FileLocksStorage::create(std::move(storageListener), environment.currentDateProvider);
    auto requester = FileLocksRequester::create(configuration.limitOfRetries(), std::move(executor));
    auto debouncer = FileLockTaskDebouncer::create(environment.debounceQueue, configuration.debounceTime());
    auto expirationMonitor =
        FileLockExpirationMonitor::create(storage, configuration.renewingTime(), configuration.renewingMargin(),
                                          metricsAggregator, logger, environment.renewalTimerQueue);
    auto queryResponder = FileLockQueryResponder::create(requester, storage, configuration.refreshDelay(),
                                                         configuration.cacheExpirationTime(), environment.refreshQueue,
                                                         metricsAggregator, logger);
    auto scheduler = FileLockTaskScheduler::create(requester, storage, debouncer, metricsAggregator, logger);
    auto gateway = std::shared_ptr<FileLockingGateway>(new FileLockingGateway(
        std::move(storage), std::move(queryResponder), std::move(scheduler), expirationMonitor,
        std::move(metricsAggregator), std::move(logger)));
    std::weak_ptr<FileLockingGateway> weakGateway = gateway;
    expirationMonitor->addExpiringHandler([weakGateway](const FileLock& lock) {
        if (auto gateway = weakGateway.lock())
            gateway->scheduleLockRenewal(lock);
    });
    return gateway;
}

FileLockingGateway::FileLockingGateway(std::shared_ptr<FileLocksStorage> storage,
                                       std::shared_ptr<FileLockQueryResponder> queryResponder,
                                       std::shared_ptr<FileLockTaskScheduler> tasksScheduler,
                                       std::shared_ptr<FileLockExpirationMonitor> expirationMonitor,
                                       std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                       std::shared_ptr<FileLockingLogger> logger)
    : m_storage(std::move(storage)), m_queryResponder(std::move(queryResponder)),
      m_tasksScheduler(std::move(tasksScheduler)), m_expirationMonitor(std::move(expirationMonitor)),
      m_metricsAggregator(std::move(metricsAggregator)), m_logger(std::move(logger))
{
}

FileLockingGateway::~FileLockingGateway()
{
    m_expirationMonitor->stop();
}

void FileLockingGateway::lockFile(const std::string& path, ExpirationHandler expirationHandler, Completion completion)
{
    auto scope = std::make_shared<LockingActionScope>(m_metricsAggregator.get(),
                                                      LockingAction{LockingAction::Kind::lock, path});
    LockingLog::info(m_logger.get(), "Locking file", {{"path", path}});
    std::weak_ptr<FileLockExpirationMonitor> weakMonitor = m_expirationMonitor;
    m_tasksScheduler->scheduleLock(
        path, [scope, logger = m_logger, weakMonitor, path, expirationHandler = std::move(expirationHandler),
               completion = std::move(completion)](FileLockingResult<void> result) {
            if (result) {
                scope->succeed();
                LockingLog::info(logger.get(), "Locking file succeeded", {{"path", path}});
                if (auto monitor = weakMonitor.lock())
                    monitor->setExpirationHandler(path, expirationHandler);
            } else {
                scope->fail(result.error().toError());
                if (result.error().isTaskCancelled())
                    LockingLog::debug(logger.get(), "Locking cancelled: ",
                                      {{"path", path}, {"reason", result.error().logDescription()}});
                else
                    LockingLog::warning(logger.get(), "Locking file failed",
                                        {{"path", path}, {"error", result.error().logDescription()}});
            }
            if (completion)
                completion(std::move(result));
        });
}

void FileLockingGateway::unlockFile(const std::string& path, Completion completion)
{
    auto scope = std::make_shared<LockingActionScope>(m_metricsAggregator.get(),
                                                      LockingAction{LockingAction::Kind::unlock, path});
    LockingLog::info(m_logger.get(), "Unlocking file", {{"path", path}});
    std::weak_ptr<FileLockExpirationMonitor> weakMonitor = m_expirationMonitor;
    m_tasksScheduler->scheduleUnlock(
        path, [scope, logger = m_logger, weakMonitor, path, completion = std::move(completion)](FileLockingResult<void> result) {
            if (result) {
                scope->succeed();
                LockingLog::info(logger.get(), "Unlocking file succeeded", {{"path", path}});
                if (auto monitor = weakMonitor.lock())
                    monitor->removeExpirationHandler(path);
            } else {
                scope->fail(result.error().toError());
                if (result.error().isTaskCancelled())
                    LockingLog::debug(logger.get(), "Unlocking cancelled: ",
                                      {{"path", path}, {"reason", result.error().logDescription()}});
                else if (!result.error().isMissingLock())  // the scheduler has logged the missing lock
                    LockingLog::error(logger.get(), "Unlocking file failed",
                                      {{"path", path}, {"error", result.error().logDescription()}});
            }
            if (completion)
                completion(std::move(result));
        });
}

void FileLockingGateway::fileLockStatus(const std::string& path, FileLockQueryOptions options,
                                        FileLockStatusCompletion completion)
{
    FileLockQueries::fileLockStatus(*m_queryResponder, m_metricsAggregator, m_logger, path, options, std::move(completion));
}

void FileLockingGateway::remoteFileLock(const std::string& path, FileLockQueryOptions options,
                                        RemoteFileLockCompletion completion)
{
    FileLockQueries::remoteFileLock(*m_queryResponder, m_metricsAggregator, m_logger, path, options, std::move(completion));
}

std::optional<FileLockStatus> FileLockingGateway::knownFileLockStatus(const std::string& path,
                                                                     FileLockQueryOptions options) const
{
    return m_queryResponder->knownStatus(path, options);
}

bool FileLockingGateway::isFileLockScheduled(const std::string& path) const
{
    return m_tasksScheduler->debouncer().isScheduled(path, FileLockTaskKind::lock());
}

bool FileLockingGateway::isFileUnlockScheduled(const std::string& path) const
{
    return m_tasksScheduler->debouncer().isScheduled(path, FileLockTaskKind::unlock());
}

void FileLockingGateway::markLocked(const std::string& path, const FileLockOwner& owner,
                                    std::optional<Collaboration> collaboration)
{
    m_storage->storeLockStatus(FileLockStatus::locked(FileLock(path, owner, std::move(collaboration))), path,
                               m_queryResponder->cachePolicy());
}

void FileLockingGateway::markUnlocked(const std::string& path)
{
    m_storage->storeLockStatus(FileLockStatus::unlocked(), path, m_queryResponder->cachePolicy());
}

void FileLockingGateway::pause()
{
    LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingSchedulingPaused, {}});
    LockingLog::info(m_logger.get(), "Locking scheduling paused");
    m_storage->clearRemoteLockStatuses();
    m_tasksScheduler->pause();
}

void FileLockingGateway::resume()
{
    LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingSchedulingResumed, {}});
    LockingLog::info(m_logger.get(), "Locking scheduling resumed");
    m_storage->clearRemoteLockStatuses();
    m_tasksScheduler->resume();
    m_expirationMonitor->start();
}

void FileLockingGateway::scheduleLockRenewal(const FileLock& lock)
{
    auto scope = std::make_shared<LockingActionScope>(m_metricsAggregator.get(),
                                                      LockingAction{LockingAction::Kind::renew, lock.path()});
    LockingLog::info(m_logger.get(), "Scheduling lock renewal", {{"path", lock.path()}});
    auto completion = [scope, logger = m_logger, path = lock.path()](FileLockingResult<void> result) {
        if (result) {
            scope->succeed();
            LockingLog::info(logger.get(), "Renewing lock succeeded", {{"path", path}});
        } else {
            scope->fail(result.error().toError());
            LockingLog::error(logger.get(), "Renewing lock failed", {{"path", path}});
        }
    };
    const FileLock::Local* local = lock.local();
    if (!local) {
        completion(std::unexpected(FileLockingError::missingLock()));
        return;
    }
    m_tasksScheduler->enqueue(FileLockTask::make(lock.path(), FileLockTaskKind::renew(local->token), std::move(completion)));
}

}  // namespace locking
