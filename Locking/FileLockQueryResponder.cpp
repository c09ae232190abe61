#include "Locking/FileLockQueryResponder.h"

#include "Common/CloudPath/CloudPath.h"
#include "Locking/LockingActionScope.h"

namespace locking {

std::shared_ptr<FileLockQueryResponder> FileLockQueryResponder::create(
    std::shared_ptr<FileLocksRequester> requester, std::shared_ptr<FileLocksStorage> storage, Seconds refreshDelay,
    Seconds cacheExpirationTime, DispatchQueuePtr refreshQueue,
    std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator, std::shared_ptr<FileLockingLogger> logger)
{
    return std::shared_ptr<FileLockQueryResponder>(
        new FileLockQueryResponder(std::move(requester), std::move(storage), refreshDelay, cacheExpirationTime,
                                   std::move(refreshQueue), std::move(metricsAggregator), std::move(logger)));
}

FileLockQueryResponder::FileLockQueryResponder(std::shared_ptr<FileLocksRequester> requester,
                                               std::shared_ptr<FileLocksStorage> storage, Seconds refreshDelay,
                                               Seconds cacheExpirationTime, DispatchQueuePtr refreshQueue,
                                               std::shared_ptr<FileLockingMetricsAggregator> metricsAggregator,
                                               std::shared_ptr<FileLockingLogger> logger)
    : m_requester(std::move(requester)), m_storage(std::move(storage)), m_refreshDelay(refreshDelay),
      m_metricsAggregator(std::move(metricsAggregator)), m_logger(std::move(logger)),
      m_refreshQueue(std::move(refreshQueue)), m_cachePolicy(FileLocksStoragePolicy::expireAfter(cacheExpirationTime))
{
}

void FileLockQueryResponder::status(const std::string& path, FileLockQueryOptions options, StatusCompletion completion)
{
    if (auto cached = m_storage->lockStatus(path, false)) {
        LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingStorageHit, path});
        completion(std::move(*cached));
        return;
    }
    LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingStorageMiss, path});
    if (options.contains(FileLockQueryOptions::refreshWholeDirectory()))
        scheduleRefresh(CloudPath::parent(path));
    if (auto cached = m_storage->lockStatus(path, options.contains(FileLockQueryOptions::skipCacheValidation()))) {
        LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingStorageHit, path});
        completion(std::move(*cached));
        return;
    }
    if (options.contains(FileLockQueryOptions::assumeUnlocked())) {
        completion(FileLockStatus::unlocked());
        return;
    }
    // The answer needs only the storage, not the responder: it is stored even when the gateway is gone.
    auto scope = std::make_shared<LockingActionScope>(m_metricsAggregator.get(),
                                                      LockingAction{LockingAction::Kind::fetch, path});
    m_requester->fetchStatus(path, [storage = m_storage, path, policy = m_cachePolicy, scope,
                                    completion = std::move(completion)](FileLockRequestResult<FileLockStatus> result) {
        if (!result) {
            scope->fail(result.error().toError());
            completion(std::unexpected(FileLockingError::taskFailed(std::move(result.error()))));
            return;
        }
        storage->storeLockStatus(*result, path, policy);
        scope->succeed();
        completion(std::move(*result));
    });
}

std::optional<FileLockStatus> FileLockQueryResponder::knownStatus(const std::string& path, FileLockQueryOptions options) const
{
    if (auto cached = m_storage->lockStatus(path, false)) {
        LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingStorageHit, path});
        return cached;
    }
    // A miss with a directory refresh asked for calls out: status() answers it.
    if (options.contains(FileLockQueryOptions::refreshWholeDirectory()))
        return std::nullopt;
    std::optional<FileLockStatus> stale;
    if (options.contains(FileLockQueryOptions::skipCacheValidation()))
        stale = m_storage->lockStatus(path, true);
    if (!stale && !options.contains(FileLockQueryOptions::assumeUnlocked()))
        return std::nullopt;  // status() fetches it
    // The events status() reports for the same answer.
    LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingStorageMiss, path});
    if (stale) {
        LockingActionScope::report(m_metricsAggregator.get(), {LockingEvent::Kind::lockingStorageHit, path});
        return stale;
    }
    return FileLockStatus::unlocked();
}

void FileLockQueryResponder::scheduleRefresh(const std::string& directory)
{
    {
        MutexLock lock(m_mutex);
        if (!m_scheduledPaths.insertIfAbsent(directory))
            return;
    }
    auto self = shared_from_this();
    m_refreshQueue->after(std::chrono::duration_cast<DispatchQueue::Clock::duration>(m_refreshDelay),
                          [self, directory] { self->refresh(directory); });
}

void FileLockQueryResponder::refresh(const std::string& directory)
{
    auto scope = std::make_shared<LockingActionScope>(m_metricsAggregator.get(),
                                                      LockingAction{LockingAction::Kind::refresh, directory});
    LockingLog::debug(m_logger.get(), "Refreshing locks in cache", {{"path", directory}});
    std::weak_ptr<FileLockQueryResponder> weakSelf = weak_from_this();
    m_requester->fetchStatuses(directory, [weakSelf, directory, scope](FileLockRequestResult<FileLockStatusesByName> result) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (result) {
            self->m_storage->storeLockStatuses(*result, directory, self->m_cachePolicy);
            scope->succeed();
            LockingLog::debug(self->m_logger.get(), "Refreshing locks in cache succeeded", {{"path", directory}});
        } else {
            scope->fail(result.error().toError());
            LockingLog::debug(self->m_logger.get(), "Refreshing locks in cache failed",
                              {{"path", directory}, {"error", result.error().logDescription()}});
        }
        MutexLock lock(self->m_mutex);
        self->m_scheduledPaths.remove(directory);
    });
}

}  // namespace locking
