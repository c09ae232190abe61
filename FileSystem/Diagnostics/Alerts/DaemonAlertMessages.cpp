#include "FileSystem/Diagnostics/Alerts/DaemonAlertMessages.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

namespace daemonalerts {

namespace {

std::optional<std::string> given(const std::string& description)
{
    return description.empty() ? std::nullopt : std::optional<std::string>(description);
}

}  // namespace

MessageProvider messageForCloudAlert(const OVAlertsFactory& factory, OrvaneFuse::Alert alert, const std::string& path,
                                     const std::string& description)
{
    switch (alert) {
    case OrvaneFuse::Alert::itemNameCannotContain:
        return factory.createFileAlertItemNameCannotContainAtPath(path);
    case OrvaneFuse::Alert::lackOfPermissions:
        return factory.createFileAlertLackOfPermissionsAtPath(path);
    case OrvaneFuse::Alert::unableToCreate:
        // Without a description the refusal is the one of a folder directly in "/Private".
        if (description.empty() && Unicode::caseFolded(CloudPath::parent(path)) == "/private")
            return factory.createDirectoryAlertUnableToCreateAtPath(path);
        return factory.createDirectoryAlertUnableToCreateAtPath(path, given(description));
    case OrvaneFuse::Alert::unableToMove:
        return factory.moveItemAlertUnableToMoveAtPath(path, given(description), false);
    case OrvaneFuse::Alert::unableToRename:
        return factory.moveItemAlertUnableToMoveAtPath(path, given(description), true);
    case OrvaneFuse::Alert::lackOfPermissionsToRemove:
        return factory.removeItemAlertLackOfPermissionsAtPath(path);
    case OrvaneFuse::Alert::lackOfPermissionsToMove:
        return factory.moveItemAlertLackOfPermissionAtPath(path, false);
    case OrvaneFuse::Alert::lackOfPermissionsToRename:
        return factory.moveItemAlertLackOfPermissionAtPath(path, true);
    case OrvaneFuse::Alert::itemNameCannotContainToRename:
        return factory.moveItemAlertItemNameCannotContainAtPath(path, true);
    case OrvaneFuse::Alert::itemNameCannotContainToMove:
        return factory.moveItemAlertItemNameCannotContainAtPath(path, false);
    case OrvaneFuse::Alert::offlineCannotMoveBetweenFolders:
        return factory.offlineCannotMoveBetweenFolders();
    case OrvaneFuse::Alert::offlineExcludeCannotMoveBetweenFolders:
        return factory.offlineExcludeCannotMoveBetweenFolders();
    }
    return factory.alertWithMessage(description, {});
}

MessageProvider messageForDesktopSyncAlert(const OVAlertsFactory& factory, const DKDesktopSyncAlert& alert)
{
    using Kind = DKDesktopSyncAlert::Kind;
    switch (alert.kind) {
    case Kind::createFileItemNameCannotContain:
        return factory.createFileAlertItemNameCannotContainAtPath(alert.path);
    case Kind::createFileLockedFile:
        return factory.createFileAlertForLockedFileAtPath(alert.path, alert.lockOwner, alert.collaborationActive);
    case Kind::createDirectoryItemNameCannotContain:
        return factory.createDirectoryAlertItemNameCannotContainAtPath(alert.path);
    case Kind::removeItemFileLocked:
        return factory.removeItemAlertFileLockedAtPath(alert.path, alert.lockOwner, alert.collaborationActive);
    case Kind::removeItemLackOfPermissions:
        return factory.removeItemAlertLackOfPermissionsAtPath(alert.path);
    case Kind::offlineCannotMoveBetweenFolders:
        return factory.offlineCannotMoveBetweenFolders();
    case Kind::offlineCannotMoveToExcludedPath:
        return factory.offlineCannotMoveAtPath(alert.path, alert.destination);
    case Kind::moveItemFileLocked:
        return factory.moveItemAlertFileLockedWithPath(alert.path, alert.rename, alert.lockOwner, alert.collaborationActive);
    case Kind::moveItemUnableToMove:
        return factory.moveItemAlertUnableToMoveAtPath(alert.path, given(alert.description), alert.rename);
    }
    return factory.alertWithMessage(alert.description, {});
}

}  // namespace daemonalerts
