// The status-bar item's texts and image names: which image a state shows with the poor-connection and
// update marks, the tooltip's base text and its two-line form, and the sync status's state.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Components/UIKit/StatusBar/OVStatusBarItemViewState.h"
#include "Components/UIKit/StatusBar/SyncStatusInfo.h"

// Class-level operations only; pure functions.
class StatusBarItemImages {
public:
    static constexpr const char* kPoorConnectionMark = "_poor_connection";
    static constexpr const char* kUpdateMark = "_update";
    static constexpr const char* kDarkMark = "_dark";

    // The image name of the state ("status_bar_idle_poor_connection_update_dark"); the disabled and
    // offline states never carry the connection mark; a value outside the states shows no image.
    static std::optional<std::string> imageName(int state, bool poorConnection, bool updateAvailable);
    // "<name> v.<version> <build type>", or "<name> v.<version>" without a build type.
    static std::string tooltipBaseText(const std::string& applicationName, const nlohmann::json& bundleInfo);
    // The base text, a line break, the status text.
    static std::string tooltipText(const std::string& baseText, const std::string& infoText);
    // The state a sync status shows; none leaves the shown state as it is.
    static std::optional<OVStatusBarItemViewState> viewStateForSyncStatus(const SyncStatusInfo& info);
};
