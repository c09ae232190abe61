// The command-line tool's skipped files, retries, cancellations and scheduled uploads over the parts the
// skipped-files window uses: the skipped-files provider gives the two groups (new, then earlier) by each
// skip's stored status, the sync-status service marks and retries ("upload_retryUpload" to the daemons,
// "trigger_sync" to the engine), the uploading-files migrator moves a cancelled online upload's cached
// copy to the drive's folder among the cancelled uploads on the desktop (and tells the daemon) or hands an
// offline skip back to the engine ("ignore_skip"), and the scheduled-transfers provider lists a drive's
// transfers. Before a listing it reads the engine's skips afresh (the sync-status service otherwise hears
// of them only with the engine's batches), so that the tool sees what the engine holds now.
#pragma once

#include <chrono>
#include <memory>

#include "Services/CommandLineService/CommandLineTransfers.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/SyncStatusService/DKDesktopSyncLogFetcher.h"
#include "Services/SyncStatusService/DKScheduledTransfersProvider.h"
#include "Services/SyncStatusService/DKSkippedFilesProvider.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"
#include "Services/SyncStatusService/DKUploadingFilesMigrator.h"
#include "Services/UploadService/DKUploadService.h"

// Thread-safe (its collaborators are); keeps no state. A listing and an offline cancellation wait (bounded)
// for the engine's answers.
class SyncStatusCommandLineTransfers final : public CommandLineTransfers {
public:
    static constexpr const char* kErrorDomain = "com.orvane.commandLine.transfers";

    struct Collaborators {
        std::shared_ptr<DKUploadService> uploadService;
        std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;  // none: no offline files
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKSyncStatusService> syncStatusService;
        std::shared_ptr<DKSkippedFilesProvider> skippedFilesProvider;
        std::shared_ptr<DKUploadingFilesMigrator> uploadingFilesMigrator;
        std::shared_ptr<DKScheduledTransfersProvider> scheduledTransfersProvider;
        std::shared_ptr<DKDesktopSyncLogFetcher> desktopSyncLogFetcher;  // none: the engine's skips as last heard
        std::chrono::milliseconds engineTimeout = std::chrono::seconds(10);
    };
    explicit SyncStatusCommandLineTransfers(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

    // The provider's two groups, "New" then "Earlier", each newest first.
    Expected<std::vector<std::vector<CommandLineSkippedFile>>> skippedFiles() override;
    // Marks the files as retried and asks the daemons and the engine again.
    Status retryUploads(const std::vector<CommandLineSkippedFile>& files) override;
    // Fails when a drive's group failed (an unknown drive, a file that could not be moved, skips the engine
    // did not take back in time).
    Status migrateSkippedFiles(const std::vector<CommandLineSkippedFile>& files) override;
    // The scheduled uploads (the upload service's) and the recent uploads of the daemons and the engine.
    Expected<std::vector<std::vector<CommandLineRecentFile>>> recentFiles() override;
    // The scheduled-transfers provider's entries of the drive; none for a drive that is not loaded.
    Expected<std::vector<CommandLineRecentFile>> scheduledUploads(const std::string& driveId) override;

private:
    // The engine's reply (its result) to one request, or the failure; waits at most engineTimeout.
    Expected<nlohmann::json> askEngine(const std::function<void(DKDesktopSyncManager::Success, DKDesktopSyncManager::Failure)>& send) const;
    bool isEngineRunning() const;
    // Reads the drive's engine skips and hands them to the sync-status service (waits at most engineTimeout).
    void refreshEngineSkips(const std::string& driveId) const;
    // The entries of the provider's lists for the picked files (offline ones with their location ids).
    std::vector<SkippedFilesEntry> entriesOf(const std::vector<CommandLineSkippedFile>& files) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
};
