// The three analytics events the file-manager extension raises from its menus, in the stored form the
// application decodes them with (the event's kind is its type's name; dates are seconds since
// 2001-01-01 00:00:00 UTC; an absent drive id is left out). The extension cannot link the application's
// event model, so the form is written here once; the application-side test decodes what this writes.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace finderextension {

// One selected item: "type" ("folder" or "file"), "cloud_path", "local_path" and, for files, "extension".
using AnalyticsSelectedItems = std::vector<std::map<std::string, std::string>>;

// The clicked entry of a context menu; the raw values name the event ("clicked_...").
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
const char* eventName(ContextMenuAction action);

// Value types; built on one thread, then only read.
struct ContextMenuAnalyticsEvent {
    static constexpr const char* kKind = "ContextMenuAnalyticsEvent";
    ContextMenuAction action = ContextMenuAction::syncForOffline;
    std::optional<std::string> driveID;
    std::chrono::system_clock::time_point date = std::chrono::system_clock::now();
    std::string menuItemLabel;
    AnalyticsSelectedItems itemsSelected;

    nlohmann::ordered_json encoded() const;
};

struct OpenedContextMenuAnalyticsEvent {
    static constexpr const char* kKind = "OpenedContextMenuAnalyticsEvent";
    std::optional<std::string> driveID;
    std::chrono::system_clock::time_point date = std::chrono::system_clock::now();
    std::string loadTime;  // milliseconds as "%f" text
    AnalyticsSelectedItems itemsSelected;

    nlohmann::ordered_json encoded() const;
};

struct PartnerIntegrationAnalyticsEvent {
    static constexpr const char* kKind = "PartnerIntegrationAnalyticsEvent";
    std::string driveID;
    std::chrono::system_clock::time_point date = std::chrono::system_clock::now();
    std::string menuItemLabel;
    AnalyticsSelectedItems itemsSelected;
    std::string appId;
    std::string entryActionId;

    nlohmann::ordered_json encoded() const;
};

}  // namespace finderextension
