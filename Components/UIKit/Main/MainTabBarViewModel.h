// The model behind the main tab bar: reduces the configured drives and the sync status to one sync
// state, and from it the status line's text, image, colour and rotation; also the tabs and the line that
// names the drives.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/UIKit/Main/MainTabBarDrivesSource.h"
#include "Components/UIKit/StatusBar/OVSyncStatusNotifierProtocol.h"
#include "Components/UIKit/Updates/OVVersionUpdater.h"
#include "Platform/Dispatch/DispatchQueue.h"

// The tab bar's state, worked out in this order: no drive, no mounted drive, then the sync status.
enum class MainTabBarSyncState { noDrives, noMountedDrive, syncing, error, notConnected, limitedAccess, disabled, synced };
std::string toString(MainTabBarSyncState state);

struct MainTabBarTab {
    std::string imageName;
    std::string title;  // the tab button's tooltip
};

struct HomeDependencies;

// Queue: main (its observers move there). Owner: the main tab bar view.
class MainTabBarViewModel : public std::enable_shared_from_this<MainTabBarViewModel> {
public:
    static constexpr const char* kWidgetTable = "Widget";

    MainTabBarViewModel(std::shared_ptr<MainTabBarDrivesSource> drivesSource,
                        std::shared_ptr<OVSyncStatusNotifierProtocol> syncStatusNotifier,
                        DispatchQueuePtr queue = DispatchQueue::main());
    ~MainTabBarViewModel();

    // Calls onChange on the queue now and after every change of drives or sync status, until this
    // model is released.
    void startObserving(std::function<void()> onChange);

    // Home, then settings.
    static std::vector<MainTabBarTab> tabs();
    static std::string title();

    MainTabBarSyncState syncState() const;
    std::string statusText() const;
    // "syncing_ic", "disabled_ic", "synced_ic" or none.
    std::optional<std::string> statusImageName() const;
    // The status line is red in the error state, grey otherwise.
    bool statusIsError() const { return syncState() == MainTabBarSyncState::error; }
    bool statusAnimating() const { return syncState() == MainTabBarSyncState::syncing; }
    // One line naming each drive and whether it is connected ("Demo: Connected"); empty without drives.
    std::string drivesText() const;

    // The updater the about window reads (none: the about window shows no version).
    void setVersionUpdater(std::shared_ptr<OVVersionUpdater> versionUpdater) { m_versionUpdater = std::move(versionUpdater); }
    const std::shared_ptr<OVVersionUpdater>& versionUpdater() const { return m_versionUpdater; }
    // What the home tab's recents list shows (none: the home tab's plain list).
    void setHomeDependencies(std::shared_ptr<const HomeDependencies> dependencies) { m_homeDependencies = std::move(dependencies); }
    const std::shared_ptr<const HomeDependencies>& homeDependencies() const { return m_homeDependencies; }

    // For tests and the observers: the last sync status reported.
    void setSyncStatus(const SyncStatusInfo& info);

private:
    // Set once in the constructor.
    const std::shared_ptr<MainTabBarDrivesSource> m_drivesSource;
    const std::shared_ptr<OVSyncStatusNotifierProtocol> m_syncStatusNotifier;
    const DispatchQueuePtr m_queue;
    // Queue: main.
    std::optional<SyncStatusInfo> m_syncStatus;
    std::shared_ptr<OVSyncStatusToken> m_syncStatusToken;
    std::shared_ptr<OVVersionUpdater> m_versionUpdater;
    std::shared_ptr<const HomeDependencies> m_homeDependencies;
};
