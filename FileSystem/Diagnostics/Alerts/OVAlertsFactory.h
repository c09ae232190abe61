// The daemon's ready-made alerts about refused file operations: each method answers a new message
// provider whose texts come from the shared string tables (Components/Strings). The factory keeps no
// state and shows nothing; the presentation handler does. Paths are the drive's cloud paths: an alert
// names an item by its last path component and, for the create alerts, its parent folder by the parent
// path's last component ("/" at the drive's root).
#pragma once

#include <optional>
#include <string>

#include "FileSystem/Diagnostics/Alerts/OVMessageProvider.h"
#include "FileSystem/Transfers/Locking/OVLockingGateway.h"

namespace daemonalerts {

// Thread-safe: all methods (no state).
class OVAlertsFactory {
public:
    using LockOwner = std::optional<OVFileLockOwner>;

    // The base alert: the two texts and one generic "OK" button.
    OVMessageProvider alertWithMessage(const std::string& message, const std::string& description) const;

    OVMessageProvider contentsOfDirectoryAlertUnableToList(const std::string& path, const std::string& description) const;
    // A folder directly in "/Private".
    OVMessageProvider createDirectoryAlertUnableToCreateAtPath(const std::string& path) const;
    // The cloud did not create the folder; without a description a try-again-later text.
    OVMessageProvider createDirectoryAlertUnableToCreateAtPath(const std::string& path,
                                                               const std::optional<std::string>& description) const;
    OVMessageProvider createDirectoryAlertItemNameCannotContainAtPath(const std::string& path) const;
    OVMessageProvider createDirectoryAlertLackOfPermissionsAtPath(const std::string& path) const;
    OVMessageProvider createFileAlertLackOfPermissionsAtPath(const std::string& path) const;
    OVMessageProvider createFileAlertItemNameCannotContainAtPath(const std::string& path) const;
    OVMessageProvider createFileAlertForLockedFileAtPath(const std::string& path, const LockOwner& owner,
                                                         bool collaborationActive) const;
    // A new file closed directly in "/Shared" or "/Private" (any other parent: an empty message).
    OVMessageProvider releaseFileAlertUnableToCreateAtPath(const std::string& path) const;
    OVMessageProvider renameAlertFileLockedAtPath(const std::string& path, const LockOwner& owner,
                                                  bool collaborationActive) const;
    OVMessageProvider moveItemAlertFileLockedWithPath(const std::string& path, bool rename, const LockOwner& owner,
                                                      bool collaborationActive) const;
    OVMessageProvider moveItemAlertUnableToMoveAtPath(const std::string& path, const std::optional<std::string>& description,
                                                      bool rename) const;
    // The user's rights in the folders refuse the move (or the rename in place) of the item.
    OVMessageProvider moveItemAlertLackOfPermissionAtPath(const std::string& path, bool rename) const;
    OVMessageProvider removeItemAlertLackOfPermissionsAtPath(const std::string& path) const;
    OVMessageProvider removeItemAlertFileLockedAtPath(const std::string& path, const LockOwner& owner,
                                                      bool collaborationActive) const;
    OVMessageProvider removeDirectoryAlertLackOfPermissionsAtPath(const std::string& path) const;
    OVMessageProvider offlineCannotMoveBetweenFolders() const;
    OVMessageProvider offlineExcludeCannotMoveBetweenFolders() const;
    OVMessageProvider offlineCannotMoveAtPath(const std::string& source, const std::string& excludedDestination) const;
    OVMessageProvider openFileAlertForLockedFileAtPath(const std::string& path, const LockOwner& owner,
                                                       bool collaborationActive) const;
    OVMessageProvider deleteManagerAlertUnableToDeleteItemAtPath(const std::string& path,
                                                                 const std::string& description) const;
    OVMessageProvider deleteManagerAlertUnableToDeleteFolders(int folderCount, int fileCount) const;
};

}  // namespace daemonalerts
