// Calls to and notifications of the offline (connected folders) service.
#pragma once

#include <string_view>

// Stateless name table.
struct OVOfflineEvent {
    // Every name here begins with "offline", which selects the offline service.
    // "open_offline_manager" only contains the word, so it does not match the prefix and goes to
    // the default handler.
    static constexpr std::string_view loadConnectedFolders = "offline_loadConnectedFolders";
    static constexpr std::string_view loadAllSyncedPaths = "offline_loadAllSyncedPaths";
    static constexpr std::string_view subscribePaths = "offline_subscribePaths";
    // Singular, while its counterpart "offline_subscribePaths" is plural; both ends must use the
    // exact text.
    static constexpr std::string_view unsubscribePath = "offline_unsubscribePath";
    static constexpr std::string_view includePaths = "offline_includePaths";
    static constexpr std::string_view excludePath = "offline_excludePath";
    static constexpr std::string_view loadSubscribedPaths = "offline_loadSubscribedPaths";
    static constexpr std::string_view subscribedPathsUpdated = "offline_subscribedPathsUpdated";
    static constexpr std::string_view syncPathStatusesUpdated = "offline_syncPathStatusesUpdated";
    // Not the sync engine's "path_moved", which arrives on that engine's own channel; pathDeleted
    // and exclusionChanged have such twins in OVDesktopSyncEvent too.
    static constexpr std::string_view pathMoved = "offline_pathMoved";
    static constexpr std::string_view pathDeleted = "offline_pathDeleted";
    static constexpr std::string_view exclusionChanged = "offline_exclusionChanged";
    static constexpr std::string_view connectedFoldersChanged = "offline_connectedFoldersChanged";
    static constexpr std::string_view connectFolder = "offline_connectFolder";
    static constexpr std::string_view disconnectFolder = "offline_disconnectFolder";
};
