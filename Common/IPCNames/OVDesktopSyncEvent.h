// Method names of the notifications the external sync engine sends on its own channel, and the test for
// the ones the offline service ignores when no handler takes them.
#pragma once

#include <string_view>

// Stateless name table.
struct OVDesktopSyncEvent {
    static constexpr std::string_view taskCompleted = "task_completed";
    static constexpr std::string_view pathDeleted = "path_deleted";
    static constexpr std::string_view pathMoved = "path_moved";
    static constexpr std::string_view subscriptionChanged = "subscription_changed";
    static constexpr std::string_view exclusionChanged = "exclusion_changed";
    static constexpr std::string_view connectedFolderRegistered = "connected_folder_registered";
    static constexpr std::string_view connectedFolderUnregistered = "connected_folder_unregistered";
    static constexpr std::string_view unsyncedContentMoved = "unsynced_content_moved";
    static constexpr std::string_view pathsIgnored = "paths_ignored";
    static constexpr std::string_view syncStatusUpdate = "sync_status_update";
    static constexpr std::string_view syncProgressUpdate = "sync_progress_update";

    // True exactly for "path_content_update", "sync_service_initialized" and "drive_removed".
    static bool isIgnored(std::string_view name);
};
