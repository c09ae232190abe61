#include "Locking/FileLockQueries.h"

#include "Locking/LockingActionScope.h"

namespace locking {

void FileLockQueries::fileLockStatus(FileLockQueryResponder& responder,
                                     const std::shared_ptr<FileLockingMetricsAggregator>& metricsAggregator,
                                     const std::shared_ptr<FileLockingLogger>& logger, const std::string& path,
                                     FileLockQueryOptions options, FileLockStatusCompletion completion)
{
    auto scope = std::make_shared<LockingActionScope>(metricsAggregator.get(),
                                                      LockingAction{LockingAction::Kind::query, path});
    responder.status(path, options, [scope, logger, path, completion = std::move(completion)](
                                        FileLockingResult<FileLockStatus> result) {
        if (result) {
            scope->succeed();
        } else {
            scope->fail(result.error().toError());
            LockingLog::error(logger.get(), "Lock status checkup failed",
                              {{"error", result.error().logDescription()}, {"path", path}});
        }
        completion(std::move(result));
    });
}

void FileLockQueries::remoteFileLock(FileLockQueryResponder& responder,
                                     const std::shared_ptr<FileLockingMetricsAggregator>& metricsAggregator,
                                     const std::shared_ptr<FileLockingLogger>& logger, const std::string& path,
                                     FileLockQueryOptions options, RemoteFileLockCompletion completion)
{
    auto scope = std::make_shared<LockingActionScope>(metricsAggregator.get(),
                                                      LockingAction{LockingAction::Kind::query, path});
    responder.status(path, options, [scope, logger, path, completion = std::move(completion)](
                                        FileLockingResult<FileLockStatus> result) {
        if (result) {
            scope->succeed();
            const FileLock* lock = result->lock();
            completion(lock ? std::optional<FileLock>(*lock) : std::nullopt);
            return;
        }
        scope->fail(result.error().toError());
        nlohmann::json parameters{{"error", result.error().logDescription()}, {"path", path}};
        if (result.error().isTaskCancelled() || result.error().isMissingLock())
            LockingLog::warning(logger.get(), "Lock owner checkup failed", parameters);
        else
            LockingLog::error(logger.get(), "Lock owner checkup failed", parameters);
        completion(std::unexpected(std::move(result.error())));
    });
}

}  // namespace locking
