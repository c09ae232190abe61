// The drives page's migration before a removal, over the sync-status service's uploading-files migrator:
// the drive's waiting and failed uploads are moved to the desktop's cancelled-uploads folder off the main
// queue, and the page hears the outcome on the main queue.
#pragma once

#include <memory>

#include "Components/DrivesSettings/UploadingFilesMigrating.h"
#include "Platform/Dispatch/DispatchQueue.h"

class DKUploadingFilesMigrator;

// Thread-safe: holds only its collaborators.
class UploadingFilesMigratorAdapter final : public UploadingFilesMigrating {
public:
    // `workQueue`: where the files are moved (none: the global queue); `mainQueue`: where the completion
    // runs (none: the main queue).
    explicit UploadingFilesMigratorAdapter(std::shared_ptr<DKUploadingFilesMigrator> migrator,
                                           DispatchQueuePtr workQueue = nullptr, DispatchQueuePtr mainQueue = nullptr);
    // No migrator: the removal stops with a failure rather than lose what waits for upload.
    void migrateUploadingFiles(const std::shared_ptr<Drive>& drive, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKUploadingFilesMigrator> m_migrator;
    const DispatchQueuePtr m_workQueue;
    const DispatchQueuePtr m_mainQueue;
};
