#include "Components/Alerts/OVAlertsFactory.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Uploads/UploadStrings.h"
#include "Components/Strings/CreateStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/Strings/ListingStrings.h"
#include "Components/Strings/MoveAlertStrings.h"
#include "Components/Strings/PermissionStrings.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

constexpr const char* kWidgetTable = "Widget";

// The quit texts' translations carry "%@" for the drive name and "%ld" for a count; their defaults carry
// neither and come back as they stand.
// Localized forms carry "%@" for the drive name and "%ld" for a count. The English texts mark the drive
// name 'X' and the count Y (X when no drive is named) and offer "file / files", of which the form that
// fits the count is kept.
std::string fillQuitText(std::string text, const std::string& name, std::uint64_t count)
{
    if (auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, name);
    if (auto at = text.find("%ld"); at != std::string::npos)
        text.replace(at, 3, std::to_string(count));
    const auto number = std::to_string(count);
    // Each marker is looked for after the value filled before it, so a name's own letters are never taken
    // for one.
    std::size_t from = 0;
    if (!name.empty()) {
        if (auto at = text.find("'X'"); at != std::string::npos) {
            text.replace(at, 3, "'" + name + "'");
            from = at + name.size() + 2;
        }
        if (auto at = text.find(" Y ", from); at != std::string::npos) {
            text.replace(at + 1, 1, number);
            from = at + number.size() + 1;
        }
    } else if (auto at = text.find(" X "); at != std::string::npos) {
        text.replace(at + 1, 1, number);
        from = at + number.size() + 1;
    }
    if (auto at = text.find("file / files", from); at != std::string::npos)
        text.replace(at, 12, count == 1 ? "file" : "files");
    return text;
}

MessageProvider quitAlertWithMessage(std::string message)
{
    MessageProvider alert;
    alert.messageText = std::move(message);
    alert.addButtonWithTitle(
        localizedString(kWidgetTable, "com.orvane.widget.alerts.quit.quitButton", "Disconnect and quit application"));
    alert.addButtonWithTitle(GenericStrings::cancel());
    return alert;
}

using LockAction = PermissionStrings::Action;

// The message and informative texts of a locked-file alert for the action.
MessageProvider lockedAlert(const OVAlertsFactory& factory, const std::string& path,
                            const OVAlertsFactory::LockOwner& owner, bool collaborationActive, LockAction action)
{
    std::string message = PermissionStrings::fileLockedWithFilename(CloudPath::lastComponent(path), action);
    std::string information;
    if (!owner && collaborationActive)
        information = PermissionStrings::fileLockedSelfColabByAction(action);
    else if (owner && collaborationActive)
        information = PermissionStrings::fileLockedWithColaborationByUserFirstName(owner->firstName, owner->lastName, action);
    else if (owner)
        information = PermissionStrings::fileLockedByUserFirstName(owner->firstName, owner->lastName, action);
    else if (action == LockAction::create)
        information = PermissionStrings::fileOpenReadOnly();
    else
        information = PermissionStrings::fileLockedWithFilename(std::nullopt, action);
    return factory.alertWithMessage(message, information);
}

}  // namespace

MessageProvider OVAlertsFactory::alertWithMessage(const std::string& message, const std::string& description) const
{
    MessageProvider provider;
    provider.messageText = message;
    provider.informativeText = description;
    provider.addButtonWithTitle(GenericStrings::ok());
    return provider;
}

MessageProvider OVAlertsFactory::contentsOfDirectoryAlertUnableToList(const std::string& path,
                                                                      const std::string& description) const
{
    return alertWithMessage(ListingStrings::unableToListDirectoryWithFolderName(CloudPath::lastComponent(path)),
                            description);
}

MessageProvider OVAlertsFactory::createDirectoryAlertUnableToCreateAtPath(const std::string& path) const
{
    return alertWithMessage(CreateStrings::itemUnableToCreateWithItemName(
                                CloudPath::lastComponent(path), CloudPath::lastComponent(CloudPath::parent(path))),
                            CreateStrings::folderUnableToCreateInPrivate());
}

MessageProvider OVAlertsFactory::createDirectoryAlertUnableToCreateAtPath(const std::string& path,
                                                                          const std::optional<std::string>& description) const
{
    return alertWithMessage(
        CreateStrings::itemCreateFailedForFilename(CloudPath::lastComponent(path)),
        description ? *description
                    : CreateStrings::itemUnableToCreateWithItemName(CloudPath::lastComponent(path),
                                                                    CloudPath::lastComponent(CloudPath::parent(path))) +
                " " + GenericStrings::pleaseTryAgainLater());
}

MessageProvider OVAlertsFactory::createDirectoryAlertItemNameCannotContainAtPath(const std::string& path) const
{
    return alertWithMessage(CreateStrings::itemCreateFailedForFilename(CloudPath::lastComponent(path)),
                            PermissionStrings::itemNameCannotContain());
}

MessageProvider OVAlertsFactory::createDirectoryAlertLackOfPermissionsAtPath(const std::string& path) const
{
    return alertWithMessage(CreateStrings::itemUnableToCreateWithItemName(
                                CloudPath::lastComponent(path), CloudPath::lastComponent(CloudPath::parent(path))),
                            PermissionStrings::lackPermission());
}

MessageProvider OVAlertsFactory::createFileAlertLackOfPermissionsAtPath(const std::string& path) const
{
    return createDirectoryAlertLackOfPermissionsAtPath(path);
}

MessageProvider OVAlertsFactory::createFileAlertItemNameCannotContainAtPath(const std::string& path) const
{
    return createDirectoryAlertItemNameCannotContainAtPath(path);
}

MessageProvider OVAlertsFactory::createFileAlertForLockedFileAtPath(const std::string& path, const LockOwner& owner,
                                                                    bool collaborationActive) const
{
    return lockedAlert(*this, path, owner, collaborationActive, LockAction::create);
}

MessageProvider OVAlertsFactory::releaseFileAlertUnableToCreateAtPath(const std::string& path) const
{
    const std::string parent = CloudPath::parent(path);
    std::string message;
    if (parent == "/Shared")
        message = CreateStrings::fileUnableToCreateInShared();
    else if (parent == "/Private")
        message = CreateStrings::fileUnableToCreateInPrivate();
    return alertWithMessage(message, UploadStrings::chooseAnotherLocation());
}

MessageProvider OVAlertsFactory::renameAlertFileLockedAtPath(const std::string& path, const LockOwner& owner,
                                                             bool collaborationActive) const
{
    return lockedAlert(*this, path, owner, collaborationActive, LockAction::rename);
}

MessageProvider OVAlertsFactory::moveItemAlertFileLockedWithPath(const std::string& path, bool rename,
                                                                 const LockOwner& owner, bool collaborationActive) const
{
    return lockedAlert(*this, path, owner, collaborationActive, rename ? LockAction::rename : LockAction::move);
}

MessageProvider OVAlertsFactory::moveItemAlertUnableToMoveAtPath(const std::string& path,
                                                                 const std::optional<std::string>& description,
                                                                 bool rename) const
{
    std::optional<std::string> name;
    if (!path.empty())
        name = CloudPath::lastComponent(path);
    return alertWithMessage(rename ? RenameAlertStrings::itemRenameFailedForFilename(name) : MoveAlertStrings::itemMoveFailedForFilename(name),
                            description ? *description : GenericStrings::pleaseTryAgainLater());
}

MessageProvider OVAlertsFactory::moveItemAlertLackOfPermissionAtPath(const std::string& path, bool rename) const
{
    const std::optional<std::string> name = CloudPath::lastComponent(path);
    return alertWithMessage(rename ? RenameAlertStrings::itemRenameFailedForFilename(name) : MoveAlertStrings::itemMoveFailedForFilename(name),
                            PermissionStrings::lackPermission());
}

MessageProvider OVAlertsFactory::moveItemAlertItemNameCannotContainAtPath(const std::string& path, bool rename) const
{
    const std::optional<std::string> name = CloudPath::lastComponent(path);
    return alertWithMessage(rename ? RenameAlertStrings::itemRenameFailedForFilename(name) : MoveAlertStrings::itemMoveFailedForFilename(name),
                            PermissionStrings::itemNameCannotContain());
}

MessageProvider OVAlertsFactory::removeItemAlertLackOfPermissionsAtPath(const std::string& path) const
{
    return alertWithMessage(RemovalAlertStrings::itemDeleteFailedWithName(CloudPath::lastComponent(path)),
                            PermissionStrings::lackPermission());
}

MessageProvider OVAlertsFactory::removeItemAlertFileLockedAtPath(const std::string& path, const LockOwner& owner,
                                                                 bool collaborationActive) const
{
    return lockedAlert(*this, path, owner, collaborationActive, LockAction::remove);
}

MessageProvider OVAlertsFactory::removeDirectoryAlertLackOfPermissionsAtPath(const std::string& path) const
{
    return removeItemAlertLackOfPermissionsAtPath(path);
}

MessageProvider OVAlertsFactory::offlineCannotMoveBetweenFolders() const
{
    return alertWithMessage(PermissionStrings::cannotMoveBetweenFolders(),
                            PermissionStrings::cannotMoveBetweenFoldersDescription());
}

MessageProvider OVAlertsFactory::offlineExcludeCannotMoveBetweenFolders() const
{
    return alertWithMessage(PermissionStrings::cannotMoveFolder(),
                            PermissionStrings::cannotMoveExcludedFolderBetweenFoldersDescription());
}

MessageProvider OVAlertsFactory::offlineCannotMoveAtPath(const std::string& source, const std::string& excludedDestination) const
{
    return alertWithMessage(
        MoveAlertStrings::itemMoveFailedForFilename(CloudPath::lastComponent(source)),
        PermissionStrings::folderExistsOnCloudForFilename(CloudPath::lastComponent(excludedDestination)));
}

MessageProvider OVAlertsFactory::openFileAlertForLockedFileAtPath(const std::string& path, const LockOwner& owner,
                                                                  bool collaborationActive) const
{
    std::string message;
    if (owner)
        message =
            PermissionStrings::fileLockedByFilename(CloudPath::lastComponent(path), owner->firstName, owner->lastName);
    else if (collaborationActive)
        message = PermissionStrings::unlockFile();
    else
        message = PermissionStrings::fileLockedWithFilename(CloudPath::lastComponent(path), LockAction::open);
    return alertWithMessage(message, PermissionStrings::fileOpenReadOnly());
}

MessageProvider OVAlertsFactory::deleteManagerAlertUnableToDeleteItemAtPath(const std::string& path,
                                                                            const std::string& description) const
{
    return alertWithMessage(RemovalAlertStrings::itemDeleteFailedWithName(CloudPath::lastComponent(path)), description);
}

MessageProvider OVAlertsFactory::deleteManagerAlertUnableToDeleteFolders(int folderCount, int fileCount) const
{
    return alertWithMessage(RemovalAlertStrings::itemsUnableToDelete(folderCount, fileCount),
                            GenericStrings::pleaseTryAgainLater());
}

MessageProvider OVAlertsFactory::quitAlert() const
{
    return quitAlertWithMessage(
        localizedString(kWidgetTable, "com.orvane.widget.alerts.quit.connectedDrives", "Quitting will disconnect all drives."));
}

MessageProvider OVAlertsFactory::quitAlertWithPendingUploads(std::uint64_t count, const std::string& driveName) const
{
    return quitAlertWithMessage(fillQuitText(
        localizedString(kWidgetTable, "com.orvane.widget.alerts.quit.pendingUploads",
                        "If you disconnect 'X', Y file / files will resume syncing the next time you connect.",
                        {static_cast<std::int64_t>(count)}),
        driveName, count));
}

MessageProvider OVAlertsFactory::quitAlertWithMultipleDrivesWithPendingUploads(std::uint64_t count) const
{
    return quitAlertWithMessage(fillQuitText(
        localizedString(kWidgetTable, "com.orvane.widget.alerts.quit.multiDriveUploads",
                        "If you quit, X file / files will resume syncing the next time you connect.",
                        {static_cast<std::int64_t>(count)}),
        "", count));
}
