// The skipped-files window's two lists, "New" (skipped since the user last looked, or opened from the
// list) and "Earlier" (already seen), made afresh on every load from the sync-status service's failures
// of every loaded drive (the daemons' and the sync engine's) and their stored statuses; newest first.
// Other parts ask it for one drive's skipped files (the co-editing checks, the command-line tool). The
// lists may have changed whenever the sync-status service reports a new status, and when a drive is
// removed (its skips go with it).
#pragma once

#include <memory>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"

// Owner: the application (std::shared_ptr; the bus holds it weakly). Thread-safe: no state of its own
// but its collaborators, which guard theirs; load runs on the caller's thread and completes before it
// returns. The refresh notifier fires where the bus delivers the status event.
class DKSkippedFilesProvider final : public Provider<SkippedFilesEntry>,
                                     public OVEventListener,
                                     public std::enable_shared_from_this<DKSkippedFilesProvider> {
public:
    // Registers for the sync-status service's status event and the drives service's drive removal.
    static std::shared_ptr<DKSkippedFilesProvider> create(std::shared_ptr<DKSyncStatusService> syncStatusService,
                                                          std::shared_ptr<DKDrivesService> drivesService,
                                                          std::shared_ptr<OVListenersDispatcher> listenersDispatcher);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_refreshNotifier; }
    // [New, Earlier]; the page is not read. No error.
    void load(const ResultsPage& page, Completion completion) override;
    // The drive's entries of both lists, New first (same drive id).
    std::vector<SkippedFilesEntry> skippedFilesForDrive(const Drive& drive);
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    const std::shared_ptr<DKSyncStatusService>& syncStatusService() const { return m_syncStatusService; }
    const std::shared_ptr<DKDrivesService>& drivesService() const { return m_drivesService; }

private:
    DKSkippedFilesProvider(std::shared_ptr<DKSyncStatusService> syncStatusService, std::shared_ptr<DKDrivesService> drivesService,
                           std::shared_ptr<OVListenersDispatcher> listenersDispatcher);

    // Set once in the constructor.
    const std::shared_ptr<RefreshNotifier> m_refreshNotifier;
    const std::shared_ptr<DKSyncStatusService> m_syncStatusService;
    const std::shared_ptr<DKDrivesService> m_drivesService;
    const std::shared_ptr<OVListenersDispatcher> m_listenersDispatcher;
};
