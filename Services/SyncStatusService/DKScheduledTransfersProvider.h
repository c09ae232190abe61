// A drive's transfers for the home tab's recent files and the command-line tool's progress listing: the
// upload service's scheduled uploads of the mounted drive (in transfer or pending, online) and the sync
// engine's offline transfers (in progress, uploads and downloads, and uploads still pending, with their
// location ids). Folders never appear; a file both in transfer and pending is listed once, in transfer.
// With a bus it follows the offline service's reports itself: each batch status replaces the drive's
// transfers in progress (and ends them when the batch is finished), each pending-uploads report updates
// the pending ones.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Components/Recents/RecentsSources.h"
#include "Services/UploadService/DKFileTransferProgress.h"
#include "Services/UploadService/DKUploadService.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the application (std::shared_ptr; the bus holds it weakly). Thread-safe: each map has its own
// lock (never both at once); the upload service is read outside them.
class DKScheduledTransfersProvider final : public ScheduledTransfersSource,
                                           public OVEventListener,
                                           public std::enable_shared_from_this<DKScheduledTransfersProvider> {
public:
    using Transfers = std::vector<DKFileTransferProgress>;

    // listenersDispatcher none: only the update calls change the offline transfers.
    static std::shared_ptr<DKScheduledTransfersProvider> create(std::shared_ptr<DKUploadService> uploadService,
                                                                std::shared_ptr<OVListenersDispatcher> listenersDispatcher = nullptr);

    // The drive's pending set becomes the old one united with `pending`, minus `finished` (by path,
    // without regard to case).
    void updatePendingUploads(const Transfers& pending, const Transfers& finished, const std::string& driveId);
    // Replaces the drive's transfers in progress.
    void updateOngoingTransfers(Transfers transfers, const std::string& driveId);
    // Forgets the drive's offline transfers.
    void finalizeTransfersForDriveId(const std::string& driveId);
    // The mounted drive's scheduled uploads, then the offline transfers (in progress before pending).
    std::vector<RecentsEntry> scheduledUploadsWithDrive(const std::shared_ptr<const Drive>& drive) const;

    std::vector<RecentsEntry> scheduledUploads(const std::shared_ptr<const Drive>& drive) const override
    {
        return scheduledUploadsWithDrive(drive);
    }
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

private:
    explicit DKScheduledTransfersProvider(std::shared_ptr<DKUploadService> uploadService);

    // Set once in the constructor.
    const std::shared_ptr<DKUploadService> m_uploadService;
    mutable Mutex m_pendingMutex;
    std::map<std::string, Transfers> m_pendingOfflineUploads GUARDED_BY(m_pendingMutex);  // one per path
    mutable Mutex m_ongoingMutex;
    std::map<std::string, Transfers> m_ongoingOfflineTransfers GUARDED_BY(m_ongoingMutex);
};
