// The drive work of the application's start and end, always for all loaded drives at once: hand every
// drive to the sync engine after the migration, reconnect the drives that were connected before, force
// every drive off before the file-system module is replaced, and unmount everything when quitting (after
// the user confirmed, naming pending uploads).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Components/Alerts/AlertDisplay.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/DrivesService/DKDrivesService.h"

// What the quit needs of the rest of the application (filled by the services and the shell).
// Thread-safe: all methods.
class DKSyncStatusProviding {
public:
    virtual ~DKSyncStatusProviding() = default;
    // Skipped and uploading files of the drive, together.
    virtual std::uint64_t numberOfUnsyncedFiles(const std::string& driveId) = 0;
};
class DKStoppableService {
public:
    virtual ~DKStoppableService() = default;
    virtual void stop() = 0;
};
class DKTerminationReplying {
public:
    virtual ~DKTerminationReplying() = default;
    // The delayed answer to the system's question whether the application may terminate.
    virtual void replyToApplicationShouldTerminate(bool shouldTerminate) = 0;
};

// Owner: the application shell (std::shared_ptr). Stateless between calls; every completion runs on the
// callback queue (the main queue). quitApplication runs on the main queue; its alert blocks nothing: the
// display's completion carries the answer.
class DKApplicationLifecycleHandler : public std::enable_shared_from_this<DKApplicationLifecycleHandler> {
public:
    using Completion = std::function<void()>;

    struct Collaborators {
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveConnector> drivesConnector;
        std::shared_ptr<DriveReconnectPreferences> userDrivesPreferences;
        std::shared_ptr<DKSyncStatusProviding> syncStatusService;
        std::shared_ptr<DKStoppableService> uploadService;  // may be null
        std::shared_ptr<DKStoppableService> analytics;      // may be null
        std::shared_ptr<AlertDisplay> alertDisplay;  // the quit confirmation
        std::shared_ptr<DKTerminationReplying> application;
        DispatchQueuePtr callbackQueue;
        // Whether drives can be mounted in this run (the start-up file-system check); none: they can.
        // Without it the reconnection connects nothing.
        std::function<bool()> mountingAvailable;
    };

    static std::shared_ptr<DKApplicationLifecycleHandler> create(Collaborators collaborators);

    void synchronizeDrives(Completion completion);
    // The drives flagged for reconnection that are neither mounted nor connecting already: the first one
    // alone, then the rest together once it succeeded.
    void reconnectDrives(Completion completion);
    void forceUnmountDrives();
    void unmountAllDrives(Completion completion);
    void quitApplication(bool isPoweringOff);

    // The alerts factory's quit alert for the unsynced-file counts of the mounted drives (drive name ->
    // count, above zero): the first button quits, the second cancels.
    static MessageProvider quitAlert(const std::map<std::string, std::uint64_t>& unsyncedFilesByDrive);

private:
    explicit DKApplicationLifecycleHandler(Collaborators collaborators);
    // Unmounts every drive, stops the services and lets the application terminate.
    void unmountAllAndTerminate();
    void complete(const Completion& completion) const;

    // Set once in the constructor.
    const Collaborators m_collaborators;
};
