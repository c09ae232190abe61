// The words analytics events are made of: the modules and event names the warehouse knows (by their raw
// texts), where a user action came from, and (from Common, since the file-manager extension names them
// too) the context-menu actions by number. Decoding accepts only the texts and numbers of these tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Common/Analytics/ContextMenuAction.h"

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
