// The drives page's count of a drive's files not yet in the cloud (skipped and uploading), over the
// sync-status service: a removal or disconnection of such a drive asks first.
#pragma once

#include <memory>

#include "Components/DrivesSettings/UnsyncedFilesCounting.h"

class DKSyncStatusService;

// Thread-safe: holds only its collaborator.
class UnsyncedFilesCounterAdapter final : public UnsyncedFilesCounting {
public:
    // No service: every drive counts as having nothing waiting.
    explicit UnsyncedFilesCounterAdapter(std::shared_ptr<DKSyncStatusService> syncStatusService);
    std::int64_t numberOfUnsyncedFiles(const Drive& drive) override;

private:
    const std::shared_ptr<DKSyncStatusService> m_syncStatusService;
};
