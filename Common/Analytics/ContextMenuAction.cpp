#include "Common/Analytics/ContextMenuAction.h"

#include <array>
#include <string_view>

namespace {

// In the order of the actions' numbers.
constexpr std::array<std::string_view, 11> kContextMenuEventNames{
    "clicked_sync_for_offline_access", "clicked_unsync_for_offline_access", "clicked_include_for_offline_access",
    "clicked_exclude_for_offline_access", "clicked_share_link", "clicked_copy_link_default_options",
    "clicked_copy_direct_link", "clicked_view_in_cloud", "clicked_search_in_folder", "clicked_connected_folder",
    "clicked_disconnected_folder"};

}  // namespace

std::optional<ContextMenuAction> contextMenuActionFromRaw(std::int64_t raw)
{
    if (raw < 0 || raw > 10)
        return std::nullopt;
    return static_cast<ContextMenuAction>(raw);
}

std::string eventNameOf(ContextMenuAction action)
{
    auto index = static_cast<std::size_t>(action);
    return index < kContextMenuEventNames.size() ? std::string(kContextMenuEventNames[index]) : std::string();
}
