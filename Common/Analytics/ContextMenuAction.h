// The context-menu actions the file-manager extension reports, numbered 0 to 10; each stands for one
// event name of the click it reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class ContextMenuAction : int {
    syncForOffline = 0,
    unsyncForOffline = 1,
    includeForOffline = 2,
    excludeForOffline = 3,
    shareLink = 4,
    copyLink = 5,
    copyDirectLink = 6,
    viewInCloud = 7,
    searchInFolder = 8,
    connectFolder = 9,
    disconnectFolder = 10,
};
// None for a number outside 0 to 10.
std::optional<ContextMenuAction> contextMenuActionFromRaw(std::int64_t raw);
// The raw value of the event name the action stands for ("clicked_copy_link_default_options" for copyLink).
std::string eventNameOf(ContextMenuAction action);
