// Removes a drive and what it left behind: disconnects it, removes its record and token from the drive
// store, asks for its token to be revoked (only with the last drive sharing it), drops its reconnect flag
// and deletes its local folders. Nothing is deleted through a live mount, and every folder is checked to
// resolve below its base folder before it is removed.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKUserDrivesPreferences.h"
#include "Components/DriveOperationCoordinators/MountTable.h"
#include "Services/DrivesService/DKDrivesService.h"

// Revokes the tokens issued to a drive's device at the service (DKTokenRevoker; tests record the calls).
// Called while the drive and its token are still stored; must not block. Thread-safe.
class DKTokenRevoking {
public:
    virtual ~DKTokenRevoking() = default;
    virtual void revokeTokenForDrive(const Drive& drive) = 0;
};

// A local folder of a drive and the base folder it must lie below.
struct DriveLocalFolder {
    std::filesystem::path path;
    std::filesystem::path base;
    bool removeContents = true;  // false: removed only when empty (the mount point)
};

// Owner: the application, for the life of the process (pending removals refer to it). Thread-safe: no
// state of its own beyond its collaborators. Completions run on the callback queue, once.
class DKDriveRemover {
public:
    static constexpr const char* kErrorDomain = "com.orvane.drives.remover";
    using Completion = std::function<void(bool success, std::shared_ptr<Drive> drive, std::optional<Error> error)>;

    struct Collaborators {
        std::shared_ptr<DKDriveConnector> connector;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKTokenRevoking> tokenRevoker;  // may be null
        std::shared_ptr<DriveReconnectPreferences> userDrivesPreferences;
        std::shared_ptr<MountTable> mountTable;
        // The drive's local folders, in removal order.
        std::function<std::vector<DriveLocalFolder>(const Drive&)> localFolders;
        // Sends and then discards the drive's analytics while its token still works; may be null. Blocks
        // until done.
        std::function<void(const std::string& driveId)> flushAnalytics;
        DispatchQueuePtr callbackQueue;
    };

    explicit DKDriveRemover(Collaborators collaborators);

    void remove(const std::shared_ptr<Drive>& drive, bool forceIfNeeded, Completion completion);
    void removePendingDrive(const std::string& pendingDriveID);
    // False when another loaded drive has the same actual domain and the same (real) user id.
    bool canRevokeToken(const Drive& drive) const;
    // Deletes one folder: refused while anything is mounted at or below it, or when it resolves outside its
    // base; a missing folder is no failure.
    Status removeFolder(const DriveLocalFolder& folder) const;

private:
    // Set once in the constructor.
    const Collaborators m_collaborators;
};
