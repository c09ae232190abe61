// The command-line tool's skipped files, retries, cancellations, recent files and scheduled uploads over
// the upload service (what the mounted drives' daemons report) and the sync engine (what its offline
// folders skipped and synced). A cancelled online upload is copied from the drive's volume to the drive's
// folder in the cancelled-uploads folder and handed to the daemon as migrated (it gives the upload up); a
// cancelled offline skip is handed back to the engine ("ignore_skip"), which moves the file itself.
#pragma once

#include <filesystem>
#include <memory>

#include "Services/CommandLineService/CommandLineTransfers.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/UploadService/DKUploadService.h"

// Thread-safe (its collaborators are); keeps no state. Every call waits (bounded) for the engine's answers.
class SyncStatusCommandLineTransfers final : public CommandLineTransfers {
public:
    static constexpr const char* kErrorDomain = "com.orvane.commandLine.transfers";

    struct Collaborators {
        std::shared_ptr<DKUploadService> uploadService;
        std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;  // none: no offline files
        std::shared_ptr<DKDrivesService> drivesService;
        std::filesystem::path cancelledUploadsFolder;  // "<desktop>/Orvane Cancelled Uploads"
        std::chrono::milliseconds engineTimeout = std::chrono::seconds(10);
    };
    explicit SyncStatusCommandLineTransfers(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

    // One group, newest first (whether a skip was seen is not kept yet: all are new).
    Expected<std::vector<std::vector<CommandLineSkippedFile>>> skippedFiles() override;
    Status retryUploads(const std::vector<CommandLineSkippedFile>& files) override;
    Status migrateSkippedFiles(const std::vector<CommandLineSkippedFile>& files) override;
    Expected<std::vector<std::vector<CommandLineRecentFile>>> recentFiles() override;
    Expected<std::vector<CommandLineRecentFile>> scheduledUploads(const std::string& driveId) override;

private:
    // The engine's reply (its result) to one request, or the failure; waits at most engineTimeout.
    Expected<nlohmann::json> askEngine(const std::function<void(DKDesktopSyncManager::Success, DKDesktopSyncManager::Failure)>& send) const;
    // The engine's skips of the drive, as it lists them.
    std::vector<nlohmann::json> engineSkips(const std::string& driveId) const;
    Status cancelOnlineUpload(const Drive& drive, const std::string& path) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
};
