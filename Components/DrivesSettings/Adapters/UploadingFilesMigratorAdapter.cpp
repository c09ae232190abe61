/*
 * Runs the migration of a drive's uploads on a work queue and reports one outcome on the main
 * queue. A null migrator or drive is answered with a failure before any work is queued.
 */
#include "Components/DrivesSettings/Adapters/UploadingFilesMigratorAdapter.h"

#include "Services/SyncStatusService/DKUploadingFilesMigrator.h"

UploadingFilesMigratorAdapter::UploadingFilesMigratorAdapter(std::shared_ptr<DKUploadingFilesMigrator> migrator,
                                                             DispatchQueuePtr workQueue, DispatchQueuePtr mainQueue)
    : m_migrator(std::move(migrator)), m_workQueue(workQueue ? std::move(workQueue) : DispatchQueue::global()),
      m_mainQueue(mainQueue ? std::move(mainQueue) : DispatchQueue::main())
{
}

void UploadingFilesMigratorAdapter::migrateUploadingFiles(const std::shared_ptr<Drive>& drive, Completion completion)
{
    // Even the early failure below goes through the main queue asynchronously, so the completion
    // does not run inside the caller's own call.
    auto finish = [mainQueue = m_mainQueue, completion = std::move(completion)](std::optional<nlohmann::json> failure) {
        mainQueue->async([completion, failure = std::move(failure)] {
            if (completion)
                completion(failure);
        });
    };
    if (!m_migrator || !drive) {
        finish(nlohmann::json{{"error", "The waiting uploads cannot be moved to the desktop"}});
        return;
    }
    m_workQueue->async([migrator = m_migrator, drive, finish] {
        migrator->migrateUploadingFilesForDrive(*drive, [&finish](std::optional<DKUploadingFilesMigrator::PathFailures> failures) {
            // No failures and an empty set of failures both mean success, which the page hears as
            // nullopt.
            if (!failures || failures->empty()) {
                finish(std::nullopt);
                return;
            }
            // The failure is a JSON object with one key per failed path and its error as the
            // value.
            nlohmann::json failure = nlohmann::json::object();
            for (const auto& [path, error] : *failures)
                failure[path] = error;
            finish(std::move(failure));
        });
    });
}
