// The stored form of the three events the file-manager extension raises from its menus. The extension
// fills and writes these records; the application's event model is built on them, so both sides write
// one form and the application decodes what the extension writes.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Analytics/AnalyticsStoredForm.h"

// Plain data: built on one thread, then only read.
// A context-menu action clicked ("name" is the action's event name, eventNameOf).
struct ContextMenuAnalyticsRecord {
    static constexpr const char* kKind = "ContextMenuAnalyticsEvent";
    std::string name;
    std::string module = "context_menu";
    std::optional<std::string> driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::string menuItemLabel;
    AnalyticsSelectedItems itemsSelected;

    // Head, then "menuItemLabel" and "itemsSelected".
    nlohmann::ordered_json encoded() const;
};

// A context menu was built.
struct OpenedContextMenuAnalyticsRecord {
    static constexpr const char* kKind = "OpenedContextMenuAnalyticsEvent";
    std::string name = "opened_context_menu";
    std::string module = "context_menu";
    std::optional<std::string> driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::string loadTime;  // milliseconds as decimal text
    AnalyticsSelectedItems itemsSelected;

    // Head, then "loadTime" and "itemsSelected".
    nlohmann::ordered_json encoded() const;
};

// A partner-integration action clicked.
struct PartnerIntegrationAnalyticsRecord {
    static constexpr const char* kKind = "PartnerIntegrationAnalyticsEvent";
    std::string name = "clicked_partner_integration";
    std::string module = "context_menu";
    std::string driveID;
    AnalyticsDate date;
    AnalyticsAdditionalParams additionalParams;
    std::string menuItemLabel;
    AnalyticsSelectedItems itemsSelected;
    std::string appId;
    std::string entryActionId;

    // Head, then "menuItemLabel", "itemsSelected", "appId" and "entryActionId".
    nlohmann::ordered_json encoded() const;
};
