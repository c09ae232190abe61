#include "Components/AnalyticsEvents/AnalyticsVocabulary.h"

#include <array>
#include <algorithm>

namespace {

constexpr std::array<std::string_view, 12> kModules{
    "app", "startup", "network", "performance", "offline", "home_tab", "context_menu", "data_collection",
    "file_system", "service_discovery", "DownloadFileTask", "collab_mode"};

constexpr std::array<std::string_view, 32> kEventNames{
    "latency", "unstable_network_warning", "callback_listing_performance", "requested_file_doesnt_exist",
    "skipped_files_report", "startup_time", "renaming_excluded_path", "folder_connected", "folder_disconnected",
    "lazy_load", "search_initiated", "search_clicked", "recents_clicked", "home_clicked", "opened_context_menu",
    "clicked_sync_for_offline_access", "clicked_unsync_for_offline_access", "clicked_include_for_offline_access",
    "clicked_exclude_for_offline_access", "clicked_partner_integration", "clicked_share_link",
    "clicked_copy_link_default_options", "clicked_copy_direct_link", "clicked_view_in_cloud",
    "clicked_search_in_folder", "clicked_connected_folder", "clicked_disconnected_folder", "airplane_mode_enabled",
    "airplane_mode_disabled", "event_limit_reached", "start_collab_from_file_open", "join_collab_from_file_open"};

constexpr std::array<std::string_view, 10> kActionSourceValues{
    "traybar", "hometab", "folder", "item", "share", "contextmenu", "bottombar", "shortcut", "cli", "advanced_view"};

}  // namespace

bool AnalyticsVocabulary::isEventModule(std::string_view text)
{
    return std::find(kModules.begin(), kModules.end(), text) != kModules.end();
}

bool AnalyticsVocabulary::isEventName(std::string_view text)
{
    return std::find(kEventNames.begin(), kEventNames.end(), text) != kEventNames.end();
}

std::optional<ActionSource> actionSourceFromRaw(std::int64_t raw)
{
    if (raw < 0 || raw > 9)
        return std::nullopt;
    return static_cast<ActionSource>(raw);
}

std::string analyticsValue(ActionSource source)
{
    auto index = static_cast<std::size_t>(source);
    return index < kActionSourceValues.size() ? std::string(kActionSourceValues[index]) : std::string();
}
