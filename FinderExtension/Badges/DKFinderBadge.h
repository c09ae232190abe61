// The badges the file manager shows on the items of drives, offline folders and connected folders: the
// identifier, the themed emblem installed with the module, and the English label shown in the list
// view's badge column (a language pack from the application replaces the labels).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Stateless tables.
struct DKFinderBadge {
    static constexpr std::string_view empty = "";
    static constexpr std::string_view uploading = "uploadIconBadge";
    static constexpr std::string_view syncing = "syncIconBadge";
    static constexpr std::string_view synced = "checkIconBadge";
    static constexpr std::string_view partiallySynced = "partialIconBadge";
    static constexpr std::string_view error = "errorIconBadge";
    static constexpr std::string_view vortiqSynced = "vortiqSyncedIconBadge";
    static constexpr std::string_view connectedFolder = "connectedFolderIconBadge";

    // The badge of a sync-path status (0 to 12); none of the table gives the empty badge.
    static std::string_view badgeIdentifierForSyncPathStatus(int status);
    // 2, 3 and 5.
    static bool isProgressSyncPathStatus(int status);
    // The themed icon name of the badge ("" for the empty badge).
    static std::string emblemName(std::string_view badge);
    // The language-pack key of the badge's label ("" for the empty badge).
    static std::string labelKey(std::string_view badge);
    // The English label ("" for the empty badge).
    static std::string defaultLabel(std::string_view badge);
};
