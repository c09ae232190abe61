// The badges the file manager shows on the items of drives, offline folders and connected folders: the
// identifier, the themed emblem installed with the module, and the English label shown in the list
// view's badge column (a language pack from the application replaces the labels).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The badge identifiers; the empty one removes a badge.
inline constexpr std::string_view DKBadgeEmpty = "";
inline constexpr std::string_view DKBadgeUploading = "uploadIconBadge";
inline constexpr std::string_view DKBadgeSyncing = "syncIconBadge";
inline constexpr std::string_view DKBadgeSynced = "checkIconBadge";
inline constexpr std::string_view DKBadgePartiallySynced = "partialIconBadge";
inline constexpr std::string_view DKBadgeError = "errorIconBadge";
inline constexpr std::string_view DKBadgeVortiqSynced = "vortiqSyncedIconBadge";
inline constexpr std::string_view DKBadgeConnectedFolder = "connectedFolderIconBadge";

// Stateless tables over the badges.
struct DKFinderBadge {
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
