// The ready-made alerts of the application and the file-system daemon (refused file operations, and the
// application's quit confirmations): each method answers a new message provider whose texts come from
// the shared string tables (Components/Strings). The factory keeps no state and shows nothing; a
// presenter does. Paths are the drive's cloud paths: an alert names an item by its last path component
// and, for the create alerts, its parent folder by the parent path's last component ("/" at the drive's
// root).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Components/Alerts/MessageProvider.h"
#include "Components/Locking/FileLockOwnerBridge.h"

// Thread-safe: all methods (no state).
class OVAlertsFactory {
public:
    using LockOwner = std::optional<OVFileLockOwner>;

    // The base alert: the two texts and one generic "OK" button.
    MessageProvider alertWithMessage(const std::string& message, const std::string& description) const;

    MessageProvider contentsOfDirectoryAlertUnableToList(const std::string& path, const std::string& description) const;
    // A folder directly in "/Private".
    MessageProvider createDirectoryAlertUnableToCreateAtPath(const std::string& path) const;
    // The cloud did not create the folder; without a description a try-again-later text.
    MessageProvider createDirectoryAlertUnableToCreateAtPath(const std::string& path,
                                                             const std::optional<std::string>& description) const;
    MessageProvider createDirectoryAlertItemNameCannotContainAtPath(const std::string& path) const;
    MessageProvider createDirectoryAlertLackOfPermissionsAtPath(const std::string& path) const;
    MessageProvider createFileAlertLackOfPermissionsAtPath(const std::string& path) const;
    MessageProvider createFileAlertItemNameCannotContainAtPath(const std::string& path) const;
    MessageProvider createFileAlertForLockedFileAtPath(const std::string& path, const LockOwner& owner,
                                                       bool collaborationActive) const;
    // A new file closed directly in "/Shared" or "/Private" (any other parent: an empty message).
    MessageProvider releaseFileAlertUnableToCreateAtPath(const std::string& path) const;
    MessageProvider renameAlertFileLockedAtPath(const std::string& path, const LockOwner& owner,
                                                bool collaborationActive) const;
    MessageProvider moveItemAlertFileLockedWithPath(const std::string& path, bool rename, const LockOwner& owner,
                                                    bool collaborationActive) const;
    MessageProvider moveItemAlertUnableToMoveAtPath(const std::string& path, const std::optional<std::string>& description,
                                                    bool rename) const;
    // The user's rights in the folders refuse the move (or the rename in place) of the item.
    MessageProvider moveItemAlertLackOfPermissionAtPath(const std::string& path, bool rename) const;
    // The destination's name is one the service refuses; `path` is the source's.
    MessageProvider moveItemAlertItemNameCannotContainAtPath(const std::string& path, bool rename) const;
    MessageProvider removeItemAlertLackOfPermissionsAtPath(const std::string& path) const;
    MessageProvider removeItemAlertFileLockedAtPath(const std::string& path, const LockOwner& owner,
                                                    bool collaborationActive) const;
    MessageProvider removeDirectoryAlertLackOfPermissionsAtPath(const std::string& path) const;
    MessageProvider offlineCannotMoveBetweenFolders() const;
    MessageProvider offlineExcludeCannotMoveBetweenFolders() const;
    MessageProvider offlineCannotMoveAtPath(const std::string& source, const std::string& excludedDestination) const;
    MessageProvider openFileAlertForLockedFileAtPath(const std::string& path, const LockOwner& owner,
                                                     bool collaborationActive) const;
    MessageProvider deleteManagerAlertUnableToDeleteItemAtPath(const std::string& path,
                                                               const std::string& description) const;
    MessageProvider deleteManagerAlertUnableToDeleteFolders(int folderCount, int fileCount) const;

    // The application's quit confirmations (the first button quits, the second cancels): no drive with
    // unsynced files, one (its count and name), or several (their total).
    MessageProvider quitAlert() const;
    MessageProvider quitAlertWithPendingUploads(std::uint64_t count, const std::string& driveName) const;
    MessageProvider quitAlertWithMultipleDrivesWithPendingUploads(std::uint64_t count) const;
};
