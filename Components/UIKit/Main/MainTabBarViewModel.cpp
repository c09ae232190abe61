#include "Components/UIKit/Main/MainTabBarViewModel.h"

#include <algorithm>

#include "Platform/Localization/LocalizedStrings.h"

std::string toString(MainTabBarSyncState state)
{
    switch (state) {
    case MainTabBarSyncState::noDrives: return "noDrives";
    case MainTabBarSyncState::noMountedDrive: return "noMountedDrive";
    case MainTabBarSyncState::syncing: return "syncing";
    case MainTabBarSyncState::error: return "error";
    case MainTabBarSyncState::notConnected: return "notConnected";
    case MainTabBarSyncState::limitedAccess: return "limitedAccess";
    case MainTabBarSyncState::disabled: return "disabled";
    case MainTabBarSyncState::synced: return "synced";
    }
    return "unknown";
}

MainTabBarViewModel::MainTabBarViewModel(std::shared_ptr<MainTabBarDrivesSource> drivesSource,
                                         std::shared_ptr<OVSyncStatusNotifierProtocol> syncStatusNotifier,
                                         DispatchQueuePtr queue)
    : m_drivesSource(std::move(drivesSource)), m_syncStatusNotifier(std::move(syncStatusNotifier)), m_queue(std::move(queue))
{
}

MainTabBarViewModel::~MainTabBarViewModel()
{
    if (m_drivesSource)
        m_drivesSource->setOnChange({});
}

void MainTabBarViewModel::startObserving(std::function<void()> onChange)
{
    std::weak_ptr<MainTabBarViewModel> weakSelf = weak_from_this();
    auto refresh = [weakSelf, queue = m_queue, onChange] {
        queue->async([weakSelf, onChange] {
            if (weakSelf.lock() && onChange)
                onChange();
        });
    };
    refresh();
    if (m_drivesSource)
        m_drivesSource->setOnChange(refresh);
    if (m_syncStatusNotifier)
        m_syncStatusToken = m_syncStatusNotifier->registerWithBlock([weakSelf, queue = m_queue, onChange](const SyncStatusInfo& info) {
            queue->async([weakSelf, onChange, info] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                self->m_syncStatus = info;
                if (onChange)
                    onChange();
            });
        });
}

std::vector<MainTabBarTab> MainTabBarViewModel::tabs()
{
    return {{"home_tab_ic", localizedString("Recents", "com.orvane.recents.tooltips.title", "Home")},
            {"settings_ic", localizedString(kWidgetTable, "com.orvane.widget.tooltips.settings", "Settings")}};
}

std::string MainTabBarViewModel::title() { return localizedString("Generic", "com.orvane.generic.labels.companyName", "Orvane"); }

void MainTabBarViewModel::setSyncStatus(const SyncStatusInfo& info) { m_syncStatus = info; }

MainTabBarSyncState MainTabBarViewModel::syncState() const
{
    auto drives = m_drivesSource ? m_drivesSource->configuredDrives() : std::vector<MainTabBarDrive>{};
    if (drives.empty())
        return MainTabBarSyncState::noDrives;
    if (std::none_of(drives.begin(), drives.end(), [](const MainTabBarDrive& drive) { return drive.mounted; }))
        return MainTabBarSyncState::noMountedDrive;
    switch (m_syncStatus ? m_syncStatus->status : 5) {
    case 0: return MainTabBarSyncState::syncing;
    case 1: return MainTabBarSyncState::error;
    case 2: return MainTabBarSyncState::notConnected;
    case 3: return MainTabBarSyncState::limitedAccess;
    case 4: return MainTabBarSyncState::disabled;
    default: return MainTabBarSyncState::synced;  // also before the first report
    }
}

std::string MainTabBarViewModel::statusText() const
{
    switch (syncState()) {
    case MainTabBarSyncState::noDrives:
        return localizedString(kWidgetTable, "com.orvane.widget.status.noDrivesAdded", "No drives added");
    case MainTabBarSyncState::noMountedDrive:
        return localizedString(kWidgetTable, "com.orvane.widget.status.noDrivesConnected", "No drives connected");
    default:
        return m_syncStatus ? m_syncStatus->statusDescription : std::string();
    }
}

std::optional<std::string> MainTabBarViewModel::statusImageName() const
{
    switch (syncState()) {
    case MainTabBarSyncState::syncing: return "syncing_ic";
    case MainTabBarSyncState::disabled: return "disabled_ic";
    case MainTabBarSyncState::synced: return "synced_ic";
    default: return std::nullopt;
    }
}

std::string MainTabBarViewModel::drivesText() const
{
    std::string text;
    for (const auto& drive : m_drivesSource ? m_drivesSource->configuredDrives() : std::vector<MainTabBarDrive>{}) {
        if (!text.empty())
            text += "  ·  ";
        text += drive.name + ": " +
                (drive.mounted ? localizedString(kWidgetTable, "com.orvane.widget.drive.connected", "Connected")
                               : localizedString(kWidgetTable, "com.orvane.widget.drive.notConnected", "Not connected"));
    }
    return text;
}
