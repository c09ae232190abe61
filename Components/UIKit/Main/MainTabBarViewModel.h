// The model behind the main tab bar: reduces the configured drives, the desktop sync switch and the sync
// status to one sync state, and from it the status line's text, image, colour, rotation and one-click
// action, the more menu's sync item, and whether a new version is offered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Components/UIKit/Main/MainTabBarDrivesSource.h"
#include "Components/UIKit/StatusBar/OVSyncStatusNotifierProtocol.h"
#include "Components/UIKit/Updates/OVVersionUpdater.h"
#include "Platform/Dispatch/DispatchQueue.h"

// The tab bar's state, worked out in this order: no drive, no mounted drive, sync being switched on, then
// the sync status.
enum class MainTabBarSyncState { noDrives, noMountedDrive, enabling, syncing, error, notConnected, limitedAccess, disabled, synced };
std::string toString(MainTabBarSyncState state);

struct MainTabBarTab {
    std::string imageName;
    std::string title;  // the tab button's tooltip
};


// Desktop sync on and off, as the status line and the more menu switch it. Thread-safe: all methods.
class MainTabBarSyncSwitch {
public:
    virtual ~MainTabBarSyncSwitch() = default;
    virtual bool isEnabled() const = 0;
    // True while a switch-on waits for the sync engine's answer.
    virtual bool isEnabling() const = 0;
    virtual void enable() = 0;
    virtual void disable() = 0;
};

// The status line's one-click action: its title and image while hovered, and what a click runs.
struct MainTabBarStatusAction {
    std::string title;
    std::optional<std::string> imageName;
    std::function<void()> run;
};

// What the tab bar's menu and status line ask of the application shell. Main queue.
struct MainTabBarShellActions {
    // The shell's quit path ("Exit"): it asks the user first when drives are connected.
    std::function<void()> terminate;
    // Opens the page of the helpdesk site at the path ("/hc/en-us" the start page), then closes the main
    // user interface; an empty path opens nothing and only closes it.
    std::function<void(const std::string& path)> openHelpdesk;
};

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
    // The image turns while sync is being switched on and while files sync.
    bool statusAnimating() const;
    // "Go offline" (syncing, synced) or "Go online" (disabled); none in the other states.
    std::optional<MainTabBarStatusAction> availableAction();
    // The helpdesk article of the status, relative to the helpdesk site: only for the sync error whose
    // line is "Synchronisation error." (code 5).
    std::optional<std::string> helpdeskArticlePath() const;

    // The more menu's sync item: "Go offline" while desktop sync is on, else "Go online"; enabled only
    // in the states syncing, disabled and synced.
    std::string syncMenuTitle() const;
    bool syncMenuEnabled() const;
    bool isSyncEnabled() const { return m_syncSwitch && m_syncSwitch->isEnabled(); }
    // Switch desktop sync (nothing without a switch). The source is the action's origin: 5 the more
    // menu, 6 the status line.
    void enableSync(int source);
    void disableSync(int source);
    void setSyncSwitch(std::shared_ptr<MainTabBarSyncSwitch> syncSwitch) { m_syncSwitch = std::move(syncSwitch); }
    // Told after the switch was asked to turn sync on (true) or off (false), with the action's source
    // (the usage report of the switch). Not told without a switch.
    void setOnSyncSwitched(std::function<void(bool enabled, int source)> onSyncSwitched) { m_onSyncSwitched = std::move(onSyncSwitched); }

    // The menu items answer to their keys only in user-interface tests ("ui_tests" is "enabled" in the
    // process environment, in this letter case); the value given is that variable's, none when unset.
    void setUITestsVariable(std::optional<std::string> value) { m_uiTestsVariable = std::move(value); }
    bool isUITestingEnabled() const { return m_uiTestsVariable && *m_uiTestsVariable == "enabled"; }

    void setShellActions(MainTabBarShellActions actions) { m_shellActions = std::move(actions); }
    // "Exit": the shell's quit path; nothing without one.
    void exit();
    // "Discover New Features": the helpdesk site's start page.
    void openDiscoverPage();
    // The status line's link: the article of the status when one applies (else nothing opens); the main
    // user interface closes either way.
    void openHelpdeskArticle();

    // Whether the updater has a new version; false without an updater.
    bool newVersionAvailable() const { return m_versionUpdater && m_versionUpdater->newVersionAvailable(); }
    // Asks the updater's engine to check now; nothing without one.
    void checkForUpdates();
    // Receives every version check's answer, on the queue; replaced, never cleared. The updater is
    // observed from the first call.
    void setVersionAvailabilityObserver(std::function<void(bool available)> observer);

    // The updater the about window reads (none: the about window shows no version).
    void setVersionUpdater(std::shared_ptr<OVVersionUpdater> versionUpdater) { m_versionUpdater = std::move(versionUpdater); }
    const std::shared_ptr<OVVersionUpdater>& versionUpdater() const { return m_versionUpdater; }

    // For tests and the observers: the last sync status reported.
    void setSyncStatus(const SyncStatusInfo& info);

private:
    class VersionObserver;

    // Set once in the constructor.
    const std::shared_ptr<MainTabBarDrivesSource> m_drivesSource;
    const std::shared_ptr<OVSyncStatusNotifierProtocol> m_syncStatusNotifier;
    const DispatchQueuePtr m_queue;
    // Queue: main.
    std::optional<SyncStatusInfo> m_syncStatus;
    std::shared_ptr<OVSyncStatusToken> m_syncStatusToken;
    std::shared_ptr<OVVersionUpdater> m_versionUpdater;
    std::shared_ptr<MainTabBarSyncSwitch> m_syncSwitch;
    std::function<void(bool enabled, int source)> m_onSyncSwitched;
    std::optional<std::string> m_uiTestsVariable;
    std::shared_ptr<VersionObserver> m_versionObserver;
    MainTabBarShellActions m_shellActions;
};
