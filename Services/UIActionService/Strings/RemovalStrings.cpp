/*
 * Picks the alert for failed deletions, by item name or by how many files and folders failed.
 */
#include "Services/UIActionService/Strings/RemovalStrings.h"

#include "Platform/Localization/LocalizedStrings.h"
#include "Services/UIActionService/Strings/FormattedText.h"

std::string RemovalStrings::itemDeleteFailedWithName(const std::string& name)
{
    return formattedText(kTable, "com.orvane.removal.alert.item.delete.failed", "Unable to delete 'X'.", {name});
}

std::string RemovalStrings::itemsUnableToDelete(std::int64_t folderDeleteFailCount, std::int64_t fileDeleteFailCount)
{
    // Zero and negative counts both mean that nothing of that kind failed.
    bool folders = folderDeleteFailCount >= 1;
    bool files = fileDeleteFailCount >= 1;
    // The combined case must come first, or the single-kind tests would hide it. With 2 folders
    // and 3 files the arguments are 3, then 2, the reverse of this method's parameters; with 0 and
    // 0 the general text at the end is used.
    if (folders && files)
        return formattedText(kTable, "com.orvane.removal.alert.items.delete.unable",
                         "Unable to delete X file / files and Y folder / folders.", {fileDeleteFailCount, folderDeleteFailCount});
    if (files)
        return formattedText(kTable, "com.orvane.removal.alert.file.delete.unable", "Unable to delete X file / files.",
                         {fileDeleteFailCount});
    if (folders)
        return formattedText(kTable, "com.orvane.removal.alert.folder.delete.unable", "Unable to delete X folder / folders.",
                         {folderDeleteFailCount});
    return localizedString(kTable, "com.orvane.removal.alert.delete.unable", "Unable to delete.");
}
