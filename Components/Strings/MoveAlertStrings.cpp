#include "Components/Strings/MoveAlertStrings.h"

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

// The tables' defaults, for the translators: "Cannot move file 'X'.", "Cannot rename file 'X'.", "Unable to
// delete 'X'.", "Unable to delete X file / files.", "Unable to delete X folder / folders." and "Unable to
// delete X file / files and Y folder / folders.".

std::string MoveAlertStrings::itemMoveFailedForFilename(const std::optional<std::string>& fileName)
{
    if (!fileName)
        return localizedString(kTable, "com.orvane.move.alert.item.unable", "Cannot move file.");
    return PositionalFormatter::localized(kTable, "com.orvane.move.alert.withPath.unable", "Cannot move file '%1$@'.",
                                          {*fileName});
}

std::string RenameAlertStrings::itemRenameFailedForFilename(const std::optional<std::string>& fileName)
{
    if (!fileName)
        return localizedString(kTable, "com.orvane.rename.alert.item.unable", "Cannot rename file.");
    return PositionalFormatter::localized(kTable, "com.orvane.rename.alert.withPath.unable", "Cannot rename file '%1$@'.",
                                          {*fileName});
}

std::string RemovalAlertStrings::itemDeleteFailedWithName(const std::string& name)
{
    return PositionalFormatter::localized(kTable, "com.orvane.removal.alert.item.delete.failed", "Unable to delete '%1$@'.",
                                          {name});
}

std::string RemovalAlertStrings::itemsUnableToDelete(std::int64_t folderCount, std::int64_t fileCount)
{
    // A count below one counts as none.
    if (folderCount < 1 && fileCount < 1)
        return localizedString(kTable, "com.orvane.removal.alert.delete.unable", "Unable to delete.");
    if (folderCount < 1)
        return PositionalFormatter::localized(kTable, "com.orvane.removal.alert.file.delete.unable",
                                              "Unable to delete %1$d file / files.", {fileCount});
    if (fileCount < 1)
        return PositionalFormatter::localized(kTable, "com.orvane.removal.alert.folder.delete.unable",
                                              "Unable to delete %1$d folder / folders.", {folderCount});
    return PositionalFormatter::localized(kTable, "com.orvane.removal.alert.items.delete.unable",
                                          "Unable to delete %1$d file / files and %2$d folder / folders.",
                                          {fileCount, folderCount});
}
