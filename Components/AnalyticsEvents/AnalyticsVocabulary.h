// The words analytics events are made of: the modules and event names the warehouse knows (by their raw
// texts), where a user action came from, and the context-menu actions the file-manager extension names by
// number. Decoding accepts only the texts and numbers of these tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Stateless tables.
class AnalyticsVocabulary {
public:
    // Whether the text is one of the twelve module raw values ("app", "home_tab", "DownloadFileTask", ...).
    static bool isEventModule(std::string_view text);
    // Whether the text is one of the 32 event-name raw values ("latency", "startup_time", ...).
    static bool isEventName(std::string_view text);
};

// Where a user action came from (stored as its integer 0 to 9).
enum class ActionSource : int {
    trayBar = 0,
    homeTab = 1,
    folder = 2,
    item = 3,
    share = 4,
    contextMenu = 5,
    bottomBar = 6,
    shortcut = 7,
    cli = 8,
    advancedView = 9,
};
std::optional<ActionSource> actionSourceFromRaw(std::int64_t raw);
// The text the properties carry ("traybar", "hometab", ..., "advanced_view").
std::string analyticsValue(ActionSource source);

// The context-menu actions, 0 to 10; each stands for one event name.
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
std::optional<ContextMenuAction> contextMenuActionFromRaw(std::int64_t raw);
// The raw value of the event name the action stands for ("clicked_copy_link_default_options" for copyLink).
std::string eventNameOf(ContextMenuAction action);
