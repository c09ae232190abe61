#include "Components/UIKit/StatusBar/StatusBarItemImages.h"

std::optional<std::string> StatusBarItemImages::imageName(int state, bool poorConnection, bool updateAvailable)
{
    std::string connection = poorConnection ? kPoorConnectionMark : "";
    std::string update = updateAvailable ? kUpdateMark : "";
    switch (static_cast<OVStatusBarItemViewState>(state)) {
    case OVStatusBarItemViewState::syncDisabled:
        return "status_bar_sync_disabled" + update + kDarkMark;
    case OVStatusBarItemViewState::syncing:
        return "status_bar_sync" + connection + update + kDarkMark;
    case OVStatusBarItemViewState::idle:
        return "status_bar_idle" + connection + update + kDarkMark;
    case OVStatusBarItemViewState::offline:
        return "status_bar_offline" + update + kDarkMark;
    case OVStatusBarItemViewState::error:
        return "status_bar_error" + connection + update + kDarkMark;
    }
    return std::nullopt;
}

std::string StatusBarItemImages::tooltipBaseText(const std::string& applicationName, const nlohmann::json& bundleInfo)
{
    auto text = [&](const char* key) {
        if (!bundleInfo.is_object())
            return std::string();
        auto found = bundleInfo.find(key);
        return found != bundleInfo.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    auto base = applicationName + " v." + text("CFBundleShortVersionString");
    auto buildType = text("OrvaneBuildType");
    return buildType.empty() ? base : base + " " + buildType;
}

std::string StatusBarItemImages::tooltipText(const std::string& baseText, const std::string& infoText)
{
    return baseText + "\n" + infoText;
}

std::optional<OVStatusBarItemViewState> StatusBarItemImages::viewStateForSyncStatus(const SyncStatusInfo& info)
{
    switch (info.status) {
    case 0:
        return OVStatusBarItemViewState::syncing;
    case 1:
        return OVStatusBarItemViewState::error;
    case 2:
        return OVStatusBarItemViewState::offline;
    case 3:
    case 5:
        return info.newSkippedFiles > 0 ? OVStatusBarItemViewState::error : OVStatusBarItemViewState::idle;
    case 4:
        return OVStatusBarItemViewState::syncDisabled;
    default:
        return std::nullopt;
    }
}
