// The localized texts of the daemon's alerts, one accessor per entry of the string tables "Permission",
// "Create", "Move", "Rename", "Removal", "Uploads", "Listing" and "Generic". Each entry is looked up by
// table and key in the process's catalogue (Platform/Localization); without a translation it answers the
// daemon's built-in English entry, which places the arguments ("Unable to create '%1$@' in '%2$@'."), and
// for texts without arguments the table's default text itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace daemonalerts {

// One entry: its table, its key, the table's default text (the translators' comment, where the letters
// X, Y and Z mark the arguments), and the English entry that places the arguments, empty when the
// default is used as it stands.
struct AlertText {
    std::string_view table;
    std::string_view key;
    std::string_view defaultText;
    std::string_view englishEntry;
};

// The catalogue's translation of the entry, else its English entry, else its default text.
std::string lookUp(const AlertText& text);

// Fills object placeholders: "%@" takes the next argument, "%N$@" the Nth; "%%" is a percent sign. Any
// other text, including a placeholder whose argument is missing, stays as it is.
std::string formatObjects(const std::string& format, const std::vector<std::string>& arguments);

// The operation a lock prevents, with the raw values the permission texts take.
enum class LockAction { rename = 0, move = 1, open = 2, remove = 3, create = 4, edit = 5 };

namespace PermissionStrings {
std::string actionWord(LockAction action);
std::string unlockFile();
std::string fileOpenReadOnly();
std::string itemNameCannotContain();
std::string lackPermission();
std::string cannotMoveFolder();
std::string cannotMoveBetweenFolders();
std::string cannotMoveBetweenFoldersDescription();
std::string cannotMoveExcludedFolderBetweenFoldersDescription();
// Without a file name: the name-less "File is locked by another user.".
std::string fileLockedWithFilename(const std::optional<std::string>& fileName, LockAction action);
std::string fileLockedByFilename(const std::string& fileName, const std::string& firstName, const std::string& lastName);
std::string fileLockedByUserFirstName(const std::string& firstName, const std::string& lastName, LockAction action);
std::string fileLockedWithColaborationByUserFirstName(const std::string& firstName, const std::string& lastName,
                                                      LockAction action);
std::string fileLockedSelfColabByAction(LockAction action);
std::string folderExistsOnCloudForFilename(const std::string& folderName);
}  // namespace PermissionStrings

namespace CreateStrings {
std::string itemCreateFailedForFilename(const std::string& fileName);
std::string fileUnableToCreateInShared();
std::string fileUnableToCreateInPrivate();
std::string folderUnableToCreateInPrivate();
std::string itemUnableToCreateWithItemName(const std::string& itemName, const std::string& parentFolder);
}  // namespace CreateStrings

namespace MoveStrings {
// Without a file name: "Cannot move file.".
std::string itemMoveFailedForFilename(const std::optional<std::string>& fileName);
}

namespace RenameStrings {
// Without a file name: "Cannot rename file.".
std::string itemRenameFailedForFilename(const std::optional<std::string>& fileName);
}

namespace RemovalStrings {
std::string itemDeleteFailedWithName(const std::string& name);
std::string itemsUnableToDeleteWithFolderDeleteFailCount(int folderCount, int fileCount);
}  // namespace RemovalStrings

namespace UploadStrings {
std::string chooseAnotherLocation();
}

namespace ListingStrings {
std::string unableToListDirectoryWithFolderName(const std::string& folderName);
}

namespace GenericStrings {
std::string ok();
std::string pleaseTryAgainLater();
}  // namespace GenericStrings

}  // namespace daemonalerts
