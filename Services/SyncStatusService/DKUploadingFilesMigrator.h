// Takes files out of the upload pipelines when they cannot or should not be uploaded any more, so that
// no change is lost: a mounted drive's waiting and failed uploads have their cached copies moved to
// "<desktop>/Orvane Cancelled Uploads/<drive name>/<path>" and the drive's daemon is told they were taken
// over (migrated files); skips of the sync engine are handed back to it ("ignore_skip"), which moves them
// itself. When a drive's start folder in the cloud changes, its failed uploads outside the new folder
// are moved the same way and the user is told.
//
// Paths reported by daemons and the engine stay below their folders (no "..", no link followed) and a
// move never replaces a file: a taken name gets " (2)", " (3)"... A skipped file is marked migrated
// (status 3) once moved, or once the engine accepted the request to ignore it; a marked file is never
// migrated again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Common/Models/Drive.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"
#include "Services/UploadService/DKUploadService.h"

// Owner: the application (std::shared_ptr; the bus holds it weakly). Thread-safe: the operations run on
// the caller's thread and keep no state but the merged failures of one migrateSkippedFiles call, which
// go through the serial queue "com.orvane.uploadingFilesMigrator.queue".
class DKUploadingFilesMigrator final : public UploadingFilesMigrator,
                                       public OVEventListener,
                                       public std::enable_shared_from_this<DKUploadingFilesMigrator> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.uploadingFilesMigrator";
    static constexpr const char* kQueueLabel = "com.orvane.uploadingFilesMigrator.queue";
    static constexpr const char* kNoDriveMessage = "No drive with the given id found in drive service";
    enum Origin : int { kOnline = 0, kOffline = 1 };

    // Path -> error text; {"error": message} when the migration could not start.
    using PathFailures = std::map<std::string, std::string>;
    using PathCompletion = std::function<void(std::optional<PathFailures>)>;

    struct Collaborators {
        std::shared_ptr<DKUploadService> uploadService;
        std::shared_ptr<DKSyncStatusService> syncStatusService;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<OrvaneDriveWorkingDirectory> workingDirectory;  // where the daemons cache files
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;  // none: start-folder changes are not followed
        // Schedules the "unsynced content moved" notification for that many folders; none: only logged.
        std::function<void(std::size_t numberOfFolders)> notifyUnsyncedContentMoved;
        std::filesystem::path migrationPath;  // "<desktop>/Orvane Cancelled Uploads"
        std::string userName;  // the cache folder's user; empty: this process's login name
        DispatchQueuePtr mainQueue;  // where migrateSkippedFiles completes; none: the main queue
        std::shared_ptr<Logger> logger;  // none: the shared logger
    };

    // Registers on the bus for the drives service's start-folder changes.
    static std::shared_ptr<DKUploadingFilesMigrator> create(Collaborators collaborators);

    // The drive's scheduled and failed uploads; the completion runs before this returns.
    void migrateUploadingFilesForDrive(const Drive& drive, const PathCompletion& completion);
    // The user's picks, grouped by drive and origin; completes on the main queue with drive id ->
    // failures, or none.
    void migrateSkippedFiles(const std::vector<SkippedFilesEntry>& entries,
                             std::function<void(std::optional<Failures>)> completion) override;
    // One drive's entries of one origin; the completion runs before this returns. For an offline group,
    // engineAnswered (when given) hears later whether the engine took the files back (false also when
    // there is no engine or the group could not start).
    void migrateSkippedFilesForDrive(const std::vector<SkippedFilesEntry>& entries, const std::string& driveId, Origin origin,
                                     const PathCompletion& completion, std::function<void(bool accepted)> engineAnswered = nullptr);
    // The drive's failed uploads outside its (new) cloud start folder.
    void migrateSkippedFilesForDrive(const Drive& drive);
    // The loaded drive, with the desktop folder made; the error otherwise.
    Expected<std::shared_ptr<Drive>> prepareMigration(const std::string& driveId);

    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

private:
    explicit DKUploadingFilesMigrator(Collaborators collaborators);
    std::shared_ptr<Logger> logger() const;
    // Moves the cached copy of the cloud path to the drive's folder on the desktop.
    Status moveCachedCopy(const Drive& drive, const std::string& path) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const DispatchQueuePtr m_queue;
};
