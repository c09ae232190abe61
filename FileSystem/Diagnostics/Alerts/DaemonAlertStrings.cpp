#include "FileSystem/Diagnostics/Alerts/DaemonAlertStrings.h"

#include <cctype>

#include "Platform/Localization/LocalizedStrings.h"

namespace daemonalerts {

namespace {

constexpr std::string_view kPermission = "Permission";
constexpr std::string_view kCreate = "Create";

std::string text(const AlertText& entry, const std::vector<std::string>& arguments = {})
{
    return formatObjects(lookUp(entry), arguments);
}

}  // namespace

std::string lookUp(const AlertText& text)
{
    return localizedString(text.table, text.key, text.englishEntry.empty() ? text.defaultText : text.englishEntry);
}

std::string formatObjects(const std::string& format, const std::vector<std::string>& arguments)
{
    std::string result;
    result.reserve(format.size());
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%' || at + 1 >= format.size()) {
            result += format[at];
            continue;
        }
        if (format[at + 1] == '%') {
            result += '%';
            ++at;
            continue;
        }
        if (format[at + 1] == '@') {
            if (next < arguments.size()) {
                result += arguments[next++];
                ++at;
            } else {
                result += format[at];
            }
            continue;
        }
        // "%N$@": the Nth argument.
        std::size_t digits = at + 1;
        std::size_t index = 0;
        while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits])) && index < 100)
            index = index * 10 + static_cast<std::size_t>(format[digits++] - '0');
        if (digits > at + 1 && digits + 1 < format.size() && format[digits] == '$' && format[digits + 1] == '@' &&
            index >= 1 && index <= arguments.size()) {
            result += arguments[index - 1];
            at = digits + 1;
            continue;
        }
        result += format[at];
    }
    return result;
}

namespace PermissionStrings {

std::string actionWord(LockAction action)
{
    switch (action) {
    case LockAction::rename:
        return lookUp({kPermission, "com.orvane.permission.alert.file.locked.rename", "rename", ""});
    case LockAction::move:
        return lookUp({kPermission, "com.orvane.permission.alert.file.locked.move", "move", ""});
    case LockAction::open:
        return lookUp({kPermission, "com.orvane.permission.alert.file.locked.open", "open", ""});
    case LockAction::remove:
        return lookUp({kPermission, "com.orvane.permission.alert.file.locked.delete", "delete", ""});
    case LockAction::create:
        return lookUp({kPermission, "com.orvane.permission.alert.file.locked.create", "create", ""});
    case LockAction::edit:
        return lookUp({kPermission, "com.orvane.permission.alert.file.locked.edit", "edit", ""});
    }
    return {};
}

std::string unlockFile()
{
    return text({kPermission, "com.orvane.permission.alert.file.unlock",
                 "You have locked this file. To perform this action first unlock it.", ""});
}

std::string fileOpenReadOnly()
{
    return text({kPermission, "com.orvane.permission.alert.file.open.readOnly", "It will open as read-only.", ""});
}

std::string itemNameCannotContain()
{
    return text({kPermission, "com.orvane.permission.alert.item.name.cannotContain",
                 "Remove leading or trailing spaces, trailing periods, control characters, multibyte unicode "
                 "characters, or * ? / \\ : < > \" | ",
                 ""});
}

std::string lackPermission()
{
    return text({kPermission, "com.orvane.permission.alert.lackPermission",
                 "Contact admin or folder owner for permission.", ""});
}

std::string cannotMoveFolder()
{
    return text({kPermission, "com.orvane.permission.alert.move.folder.failed.message", "You can't move this folder", ""});
}

std::string cannotMoveBetweenFolders()
{
    return text({kPermission, "com.orvane.permission.alert.move.betweenFolders.failed.message",
                 "You can\u2019t move content between these folders", ""});
}

std::string cannotMoveBetweenFoldersDescription()
{
    return text({kPermission, "com.orvane.permission.alert.move.betweenFolders.failed.description",
                 "Files can only be moved between folders synced for offline access and between online folders. "
                 "Copy the files instead.",
                 ""});
}

std::string cannotMoveExcludedFolderBetweenFoldersDescription()
{
    return text({kPermission, "com.orvane.permission.alert.move.excludedFolder.betweenFolders.failed.description",
                 "This folder can only be moved to an offline folder in the Desktop App because it was excluded from "
                 "sync. Use the Web UI to move the folder instead.",
                 ""});
}

std::string fileLockedWithFilename(const std::optional<std::string>& fileName, LockAction action)
{
    if (!fileName)
        return text({kPermission, "com.orvane.permission.alert.file.locked", "File is locked by another user.", ""});
    return text({kPermission, "com.orvane.permission.alert.file.withPath.locked", "'Cannot %action% file %filename%.",
                 "Cannot %1$@ file '%2$@'."},
                {actionWord(action), *fileName});
}

std::string fileLockedByFilename(const std::string& fileName, const std::string& firstName, const std::string& lastName)
{
    return text({kPermission, "com.orvane.permission.alert.file.withPath.lockedByGeneric", "'%1$@' is locked by '%2$@ %3$@'.", ""},
                {fileName, firstName, lastName});
}

std::string fileLockedByUserFirstName(const std::string& firstName, const std::string& lastName, LockAction action)
{
    return text({kPermission, "com.orvane.permission.alert.file.withPath.lockedBy",
                 "File is locked by %1$@ %2$@. If you want to %3$@ it please contact user who locked the file, folder "
                 "owner or an administrator.",
                 ""},
                {firstName, lastName, actionWord(action)});
}

std::string fileLockedWithColaborationByUserFirstName(const std::string& firstName, const std::string& lastName,
                                                      LockAction action)
{
    return text({kPermission, "com.orvane.permission.alert.file.withPath.colabLockedBy",
                 "File is being co-edited by %1$@ %2$@. You will be unable to %3$@ it for up to 5 minutes before the "
                 "co-editing session has ended.",
                 ""},
                {firstName, lastName, actionWord(action)});
}

std::string fileLockedSelfColabByAction(LockAction action)
{
    return text({kPermission, "com.orvane.permission.alert.file.withPath.lockedByYourself",
                 "You have already started co-editing this file. You will be unable to action it for up to 5 minutes "
                 "before the co-editing session has ended.",
                 "You have already started co-editing this file. You will be unable to %1$@ it for up to 5 minutes "
                 "before the co-editing session has ended."},
                {actionWord(action)});
}

std::string folderExistsOnCloudForFilename(const std::string& folderName)
{
    return text({kPermission, "com.orvane.permission.alert.file.withPath.existsOnCloud",
                 "The Desktop App is currently offline. Folder 'X' already exists in the cloud. Please choose a "
                 "different folder name.",
                 "The Desktop App is currently offline. Folder '%1$@' already exists in the cloud. Please choose a "
                 "different folder name."},
                {folderName});
}

}  // namespace PermissionStrings

namespace CreateStrings {

std::string itemCreateFailedForFilename(const std::string& fileName)
{
    return text({kCreate, "com.orvane.create.alert.withPath.unable", "Unable to create 'X'.", "Unable to create '%1$@'."},
                {fileName});
}

std::string fileUnableToCreateInShared()
{
    return text({kCreate, "com.orvane.create.alert.file.inShared.failed", "Files can't be created directly in '/Shared'.", ""});
}

std::string fileUnableToCreateInPrivate()
{
    return text({kCreate, "com.orvane.create.alert.file.inPrivate.failed", "Files can't be created directly in '/Private'.", ""});
}

std::string folderUnableToCreateInPrivate()
{
    return text({kCreate, "com.orvane.create.alert.folder.inPrivate.failed",
                 "Folders can't be created directly in '/Private'. Please choose another location.", ""});
}

std::string itemUnableToCreateWithItemName(const std::string& itemName, const std::string& parentFolder)
{
    return text({kCreate, "com.orvane.create.alert.item.inPath.failed", "Unable to create 'X' in 'Y'.",
                 "Unable to create '%1$@' in '%2$@'."},
                {itemName, parentFolder});
}

}  // namespace CreateStrings

namespace MoveStrings {

std::string itemMoveFailedForFilename(const std::optional<std::string>& fileName)
{
    if (!fileName)
        return text({"Move", "com.orvane.move.alert.item.unable", "Cannot move file.", ""});
    return text({"Move", "com.orvane.move.alert.withPath.unable", "Cannot move file 'X'.", "Cannot move file '%1$@'."},
                {*fileName});
}

}  // namespace MoveStrings

namespace RenameStrings {

std::string itemRenameFailedForFilename(const std::optional<std::string>& fileName)
{
    if (!fileName)
        return text({"Rename", "com.orvane.rename.alert.item.unable", "Cannot rename file.", ""});
    return text({"Rename", "com.orvane.rename.alert.withPath.unable", "Cannot rename file 'X'.",
                 "Cannot rename file '%1$@'."},
                {*fileName});
}

}  // namespace RenameStrings

namespace RemovalStrings {

std::string itemDeleteFailedWithName(const std::string& name)
{
    return text({"Removal", "com.orvane.removal.alert.item.delete.failed", "Unable to delete 'X'.", "Unable to delete '%1$@'."},
                {name});
}

std::string itemsUnableToDeleteWithFolderDeleteFailCount(int folderCount, int fileCount)
{
    const std::string folders = std::to_string(folderCount);
    const std::string files = std::to_string(fileCount);
    if (folderCount == 0 && fileCount == 0)
        return text({"Removal", "com.orvane.removal.alert.delete.unable", "Unable to delete.", ""});
    if (folderCount == 0)
        return text({"Removal", "com.orvane.removal.alert.file.delete.unable", "Unable to delete X file / files.",
                     "Unable to delete %1$@ file / files."},
                    {files});
    if (fileCount == 0)
        return text({"Removal", "com.orvane.removal.alert.folder.delete.unable", "Unable to delete X folder / folders.",
                     "Unable to delete %1$@ folder / folders."},
                    {folders});
    return text({"Removal", "com.orvane.removal.alert.items.delete.unable",
                 "Unable to delete X file / files and Y folder / folders.",
                 "Unable to delete %1$@ file / files and %2$@ folder / folders."},
                {files, folders});
}

}  // namespace RemovalStrings

namespace UploadStrings {

std::string chooseAnotherLocation()
{
    return text({"Uploads", "com.orvane.uploads.alert.anotherLocation", "Please choose another location.", ""});
}

}  // namespace UploadStrings

namespace ListingStrings {

std::string unableToListDirectoryWithFolderName(const std::string& folderName)
{
    return text({"Listing", "com.orvane.listing.alert.list.directory.failed", "Unable to list contents in 'X'.",
                 "Unable to list contents in '%1$@'."},
                {folderName});
}

}  // namespace ListingStrings

namespace GenericStrings {

std::string ok() { return text({"Generic", "com.orvane.generic.buttons.ok", "OK", ""}); }

std::string pleaseTryAgainLater()
{
    return text({"Generic", "com.orvane.generic.errors.pleaseTryAgainLater", "Please try again later.", ""});
}

}  // namespace GenericStrings

}  // namespace daemonalerts
