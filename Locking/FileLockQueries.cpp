#include "Locking/FileLockQueries.h"

#include "Locking/LockingActionScope.h"

namespace locking {

namespace {

// Asks the responder for the path's status, timed as a `query` action; `onResult` sees the result after
// the action is collected.
void timedStatus(FileLockQueryResponder& responder, const std::shared_ptr<FileLockingMetricsAggregator>& metricsAggregator,
                 const std::string& path, FileLockQueryOptions options,
                 std::function<void(FileLockingResult<FileLockStatus>)> onResult)
{
    auto scope = std::make_shared<LockingActionScope>(metricsAggregator.get(),
                                                      LockingAction{LockingAction::Kind::query, path});
    responder.status(path, options, [scope, onResult = std::move(onResult)](FileLockingResult<FileLockStatus> result) {
        if (result)
            scope->succeed();
        else
            scope->fail(result.error().toError());
        onResult(std::move(result));
    });
}

}  // namespace

void FileLockQueries::fileLockStatus(FileLockQueryResponder& responder,
                                     const std::shared_ptr<FileLockingMetricsAggregator>& metricsAggregator,
                                     const std::shared_ptr<FileLockingLogger>& logger, const std::string& path,
                                     FileLockQueryOptions options, FileLockStatusCompletion completion)
{
    timedStatus(responder, metricsAggregator, path, options,
                [logger, path, completion = std::move(completion)](FileLockingResult<FileLockStatus> result) {
                    if (!result)
                        LockingLog::error(logger.get(), "Lock status checkup failed",
                                          {{"error", result.error().logDescription()}, {"path", path}});
                    completion(std::move(result));
                });
}

void FileLockQueries::remoteFileLock(FileLockQueryResponder& responder,
                                     const std::shared_ptr<FileLockingMetricsAggregator>& metricsAggregator,
                                     const std::shared_ptr<FileLockingLogger>& logger, const std::string& path,
                                     FileLockQueryOptions options, RemoteFileLockCompletion completion)
{
    timedStatus(responder, metricsAggregator, path, options,
                [logger, path, completion = std::move(completion)](FileLockingResult<FileLockStatus> result) {
                    if (result) {
                        const FileLock* lock = result->lock();
                        completion(lock ? std::optional<FileLock>(*lock) : std::nullopt);
                        return;
                    }
                    nlohmann::json parameters{{"error", result.error().logDescription()}, {"path", path}};
                    if (result.error().isTaskCancelled() || result.error().isMissingLock())
                        LockingLog::warning(logger.get(), "Lock owner checkup failed", parameters);
                    else
                        LockingLog::error(logger.get(), "Lock owner checkup failed", parameters);
                    completion(std::unexpected(std::move(result.error())));
                });
}

}  // namespace locking
