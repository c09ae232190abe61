/*
 * Builds the JSON of each event in two steps: head() writes the fields the events share, then the
 * event's encoded() adds its own. The JSON type keeps insertion order, so the keys appear in the
 * order of the assignments here.
 */
#include "FinderExtension/Analytics/FinderAnalyticsEvents.h"

namespace finderextension {

namespace {

using Json = nlohmann::ordered_json;

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateOffset = 978307200.0;

constexpr const char* kModule = "context_menu";

Json head(const std::string& name, const std::optional<std::string>& driveID, std::chrono::system_clock::time_point date)
{
    Json object = Json::object();
    object["name"] = name;
    object["module"] = kModule;
    if (driveID)
        object["driveID"] = *driveID;
    // The duration in double keeps fractions of a second; a clock at 978307201.5 s since 1970 is
    // written as 1.5, and a date before 2001 comes out negative.
    object["date"] = std::chrono::duration<double>(date.time_since_epoch()).count() - kReferenceDateOffset;
    // Written as an empty object in each event; none of the encoders fills it.
    object["additionalParams"] = Json::object();
    return object;
}

Json itemsJson(const AnalyticsSelectedItems& items)
{
    // Starting from an array makes an empty selection encode as [] and not as null.
    Json array = Json::array();
    for (const auto& item : items) {
        Json object = Json::object();
        // The item is a std::map, so its keys come out sorted: "cloud_path", "extension",
        // "local_path", "type".
        for (const auto& [key, value] : item)
            object[key] = value;
        array.push_back(std::move(object));
    }
    return array;
}

}  // namespace

const char* eventName(ContextMenuAction action)
{
    // Without a default case, a compiler that warns about switches can point out an action added
    // without a name.
    switch (action) {
    case ContextMenuAction::syncForOffline: return "clicked_sync_for_offline_access";
    case ContextMenuAction::unsyncForOffline: return "clicked_unsync_for_offline_access";
    case ContextMenuAction::includeForOffline: return "clicked_include_for_offline_access";
    case ContextMenuAction::excludeForOffline: return "clicked_exclude_for_offline_access";
    case ContextMenuAction::shareLink: return "clicked_share_link";
    case ContextMenuAction::copyLink: return "clicked_copy_link_default_options";
    case ContextMenuAction::copyDirectLink: return "clicked_copy_direct_link";
    case ContextMenuAction::viewInCloud: return "clicked_view_in_cloud";
    case ContextMenuAction::searchInFolder: return "clicked_search_in_folder";
    case ContextMenuAction::connectFolder: return "clicked_connected_folder";
    case ContextMenuAction::disconnectFolder: return "clicked_disconnected_folder";
    }
    // Reached only by a value outside the enumerators, such as 11 cast to the type; the event name
    // is then empty.
    return "";
}

nlohmann::ordered_json ContextMenuAnalyticsEvent::encoded() const
{
    // Only the name is stored, not the action's number, so changing a string in eventName changes
    // the stored form.
    Json object = head(eventName(action), driveID, date);
    object["menuItemLabel"] = menuItemLabel;
    object["itemsSelected"] = itemsJson(itemsSelected);
    return object;
}

nlohmann::ordered_json OpenedContextMenuAnalyticsEvent::encoded() const
{
    Json object = head("opened_context_menu", driveID, date);
    // Stays text, so the JSON holds a string and not a number.
    object["loadTime"] = loadTime;
    object["itemsSelected"] = itemsJson(itemsSelected);
    return object;
}

nlohmann::ordered_json PartnerIntegrationAnalyticsEvent::encoded() const
{
    // The drive id is a plain string in this event, so "driveID" is written even when it is empty.
    Json object = head("clicked_partner_integration", driveID, date);
    object["menuItemLabel"] = menuItemLabel;
    object["itemsSelected"] = itemsJson(itemsSelected);
    object["appId"] = appId;
    object["entryActionId"] = entryActionId;
    return object;
}

}  // namespace finderextension
