// The offline-folders page's texts (table "OfflineFolders"): title, tab title, placeholder, size states,
// column headers, the button, the row menu, the state tooltips and the go-online alert. Each text is
// looked up once per process.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods.
class OfflineFoldersStrings {
public:
    static constexpr const char* kTable = "OfflineFolders";

    static const std::string& title();            // "Manage Offline Folders"
    static const std::string& navigationTitle();  // "Offline Folders"
    static const std::string& placeholder();
    static const std::string& calculating();
    static const std::string& removing();
    static const std::string& folderColumn();
    static const std::string& sizeColumn();
    static const std::string& removeSelected();
    static const std::string& contextMenuOpen();
    static const std::string& contextMenuRemove();
    static const std::string& syncedForOfflineTooltip();
    static const std::string& partiallySyncedForOfflineTooltip();
    static const std::string& internetConnectionRequired();  // "Go online to sync and unsync folders for offline access."
    static const std::string& goOnlineToOpenFolder();        // "Go online to open the folder."
    static const std::string& internetConnectionForConnectedFolderRequired();  // "Go online to connect and disconnect folders."
    static const std::string& cannotConnectToLocalFolder();  // the connected-folder picker's refusal
    static std::string pickFolderWithPath(const std::string& path);  // "Pick an Orvane folder to connect with <path>"
};
