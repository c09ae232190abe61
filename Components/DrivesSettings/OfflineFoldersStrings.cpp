#include "Components/DrivesSettings/OfflineFoldersStrings.h"

#include "Components/Strings/PositionalFormatter.h"
#include "Platform/Localization/LocalizedStrings.h"

const std::string& OfflineFoldersStrings::title()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.labels.title", "Manage Offline Folders");
    return text;
}

const std::string& OfflineFoldersStrings::navigationTitle()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.labels.navigationTitle", "Offline Folders");
    return text;
}

const std::string& OfflineFoldersStrings::placeholder()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.labels.placeholder", "No folders synced for offline access");
    return text;
}

const std::string& OfflineFoldersStrings::calculating()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.labels.calculating", "Calculating...");
    return text;
}

const std::string& OfflineFoldersStrings::removing()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.labels.removing", "Removing...");
    return text;
}

const std::string& OfflineFoldersStrings::folderColumn()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.columns.folder", "Folder");
    return text;
}

const std::string& OfflineFoldersStrings::sizeColumn()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.columns.size", "Size on disk");
    return text;
}

const std::string& OfflineFoldersStrings::removeSelected()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.buttons.removeSelected", "Remove Selected");
    return text;
}

const std::string& OfflineFoldersStrings::contextMenuOpen()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.contextMenu.open", "Open Folder");
    return text;
}

const std::string& OfflineFoldersStrings::contextMenuRemove()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.contextMenu.remove", "Remove Folder");
    return text;
}

const std::string& OfflineFoldersStrings::syncedForOfflineTooltip()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.toolTips.syncedForOffline", "Synced for offline access");
    return text;
}

const std::string& OfflineFoldersStrings::partiallySyncedForOfflineTooltip()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.toolTips.partiallySyncedForOffline", "Partially synced for offline access");
    return text;
}

const std::string& OfflineFoldersStrings::internetConnectionRequired()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.userNotification.info.information.internetConnectionRequired", "Go online to sync and unsync folders for offline access.");
    return text;
}

const std::string& OfflineFoldersStrings::goOnlineToOpenFolder()
{
    static const std::string text =
        localizedString(kTable, "com.orvane.offlineFolders.userNotification.info.information.goOnlineToOpenFolder", "Go online to open the folder.");
    return text;
}

const std::string& OfflineFoldersStrings::internetConnectionForConnectedFolderRequired()
{
    static const std::string text =
        localizedString(kTable, "com.orvane.offlineFolders.userNotification.info.information.internetConnectionForConnectedFolderRequired",
                        "Go online to connect and disconnect folders.");
    return text;
}

const std::string& OfflineFoldersStrings::cannotConnectToLocalFolder()
{
    static const std::string text = localizedString(kTable, "com.orvane.offlineFolders.alert.error.cannotConnectToLocalFolder",
                                                    "You can only connect to the folder that is on your Orvane drive");
    return text;
}

std::string OfflineFoldersStrings::pickFolderWithPath(const std::string& path)
{
    return PositionalFormatter::localized(kTable, "com.orvane.offlineFolders.picker.label.pickFolder",
                                          "Pick an Orvane folder to connect with %1$@", {path});
}
