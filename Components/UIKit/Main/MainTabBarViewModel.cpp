/*
 * Works out the tab bar's state afresh on each query from the drives source, the sync switch and
 * the last sync report, which is the one input kept here. The status text, image, animation,
 * action and menu availability all derive from syncState(), so a rule changed there changes them
 * together. Changes of drives and sync status arrive through startObserving, and version answers
 * through VersionObserver; both hop to the model's queue before calling back. These callbacks hold
 * the model weakly, so it must be owned by a shared_ptr before either kind of observing starts.
 */
#include "Components/UIKit/Main/MainTabBarViewModel.h"

#include <algorithm>
#include <mutex>

#include "Components/UIKit/Updates/OVVersionUpdaterObserver.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// The helpdesk article of the sync error 5 ("Synchronisation error.").
constexpr const char* kSyncErrorArticlePath = "/hc/en-us/articles/16069445470733";
constexpr int kMissingSnapshotSyncError = 5;
// The helpdesk site's start page in English.
constexpr const char* kDiscoverPagePath = "/hc/en-us";

}  // namespace

// Hands every version check's answer to the model's observer on the model's queue.
class MainTabBarViewModel::VersionObserver final : public OVVersionUpdaterObserver {
public:
    VersionObserver(std::weak_ptr<MainTabBarViewModel> model, DispatchQueuePtr queue)
        : m_model(std::move(model)), m_queue(std::move(queue))
    {
    }
    void setObserver(std::function<void(bool)> observer)
    {
        MutexLock lock(m_mutex);
        m_observer = std::move(observer);
    }
    void versionUpdaterDidCheckNewVersion(OVVersionUpdater&, bool available) override
    {
        // Copied under the lock and called later without it, so the observer may itself call
        // setObserver. An answer already queued still goes to the observer that was set when the
        // answer came in.
        std::function<void(bool)> observer;
        {
            MutexLock lock(m_mutex);
            observer = m_observer;
        }
        m_queue->async([model = m_model, observer, available] {
            // The model is only checked for being alive here: once it is released, a queued answer
            // is dropped.
            if (model.lock() && observer)
                observer(available);
        });
    }
    void versionUpdaterDidAbortChecking(OVVersionUpdater&, const std::optional<Error>&) override {}

private:
    const std::weak_ptr<MainTabBarViewModel> m_model;
    const DispatchQueuePtr m_queue;
    Mutex m_mutex;
    std::function<void(bool)> m_observer GUARDED_BY(m_mutex);
};

std::string toString(MainTabBarSyncState state)
{
    switch (state) {
    case MainTabBarSyncState::noDrives: return "noDrives";
    case MainTabBarSyncState::noMountedDrive: return "noMountedDrive";
    case MainTabBarSyncState::enabling: return "enabling";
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

// The drives source is shared and may outlive the model, so the callback installed by
// startObserving is taken out of it.
MainTabBarViewModel::~MainTabBarViewModel()
{
    if (m_drivesSource)
        m_drivesSource->setOnChange({});
}

void MainTabBarViewModel::startObserving(std::function<void()> onChange)
{
    std::weak_ptr<MainTabBarViewModel> weakSelf = weak_from_this();
    // Captures the queue by value, so a change reported on another queue can schedule the callback
    // without touching the model. The callback is queued even for the first refresh, not called
    // directly from startObserving.
    auto refresh = [weakSelf, queue = m_queue, onChange] {
        queue->async([weakSelf, onChange] {
            if (weakSelf.lock() && onChange)
                onChange();
        });
    };
    refresh();
    // Turns the switch on directly and not through enableSync, so the setOnSyncSwitched callback
    // hears nothing of it. The source needs no null test inside, since this callback is installed
    // only when there is one.
    if (m_drivesSource)
        m_drivesSource->setOnChange([weakSelf, refresh] {
            // With the last drive gone, sync that was switched off is switched back on.
            if (auto self = weakSelf.lock(); self && self->m_syncSwitch && !self->m_syncSwitch->isEnabled() &&
                                             self->m_drivesSource->configuredDrives().empty())
                self->m_syncSwitch->enable();
            refresh();
        });
    if (m_syncStatusNotifier)
        m_syncStatusToken = m_syncStatusNotifier->registerWithBlock([weakSelf, queue = m_queue, onChange](const SyncStatusInfo& info) {
            // The report is captured by value, because the reference is only the caller's and this
            // work runs later.
            queue->async([weakSelf, onChange, info] {
                auto self = weakSelf.lock();
                if (!self)
                    return;
                // Stored before onChange runs, so that a view reading the state from the callback
                // sees the new report.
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
    // The empty list has to be handled first: none_of is true for no elements, so no drives would
    // otherwise count as no mounted drive.
    if (std::none_of(drives.begin(), drives.end(), [](const MainTabBarDrive& drive) { return drive.mounted; }))
        return MainTabBarSyncState::noMountedDrive;
    // Comes before the report, so a status of 4 (disabled) received earlier does not hide that
    // sync is being switched on.
    if (m_syncSwitch && m_syncSwitch->isEnabling())
        return MainTabBarSyncState::enabling;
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
    case MainTabBarSyncState::enabling:
        return localizedString(kWidgetTable, "com.orvane.widget.button.enablingSync", "Going online");
    default:
        // Before the first report the state is already synced but there is no description, so the
        // text is empty while the image is "synced_ic".
        return m_syncStatus ? m_syncStatus->statusDescription : std::string();
    }
}

std::optional<std::string> MainTabBarViewModel::statusImageName() const
{
    switch (syncState()) {
    case MainTabBarSyncState::enabling:
    case MainTabBarSyncState::syncing: return "syncing_ic";
    case MainTabBarSyncState::disabled: return "disabled_ic";
    case MainTabBarSyncState::synced: return "synced_ic";
    default: return std::nullopt;
    }
}

bool MainTabBarViewModel::statusAnimating() const
{
    const auto state = syncState();
    return state == MainTabBarSyncState::enabling || state == MainTabBarSyncState::syncing;
}

// The direction is fixed when the action is made. Running it later does not look at the state
// again, so a view should ask for a new action after each change. The closures hold the model
// weakly, so a kept action does not prolong its life and does nothing once it is gone.
std::optional<MainTabBarStatusAction> MainTabBarViewModel::availableAction()
{
    std::weak_ptr<MainTabBarViewModel> weakSelf = weak_from_this();
    switch (syncState()) {
    case MainTabBarSyncState::syncing:
    case MainTabBarSyncState::synced:
        return MainTabBarStatusAction{localizedString(kWidgetTable, "com.orvane.widget.button.disableSync", "Go offline"), "disabled_ic",
                                      [weakSelf] {
                                          if (auto self = weakSelf.lock())
                                              self->disableSync(6);
                                      }};
    case MainTabBarSyncState::disabled:
        return MainTabBarStatusAction{localizedString(kWidgetTable, "com.orvane.widget.button.enableSync", "Go online"), "syncing_ic",
                                      [weakSelf] {
                                          if (auto self = weakSelf.lock())
                                              self->enableSync(6);
                                      }};
    default:
        return std::nullopt;
    }
}

std::optional<std::string> MainTabBarViewModel::helpdeskArticlePath() const
{
    // Both the state and the code must match: status 1 with sync error 5 gives the article, while
    // status 1 with another code, or status 0 with code 5, gives none.
    if (syncState() == MainTabBarSyncState::error && m_syncStatus && m_syncStatus->syncError == kMissingSnapshotSyncError)
        return std::string(kSyncErrorArticlePath);
    return std::nullopt;
}

std::string MainTabBarViewModel::syncMenuTitle() const
{
    // Follows the switch and not the sync state, unlike availableAction. With the switch on and
    // the state notConnected the title is "Go offline", while syncMenuEnabled keeps the item
    // disabled.
    return isSyncEnabled() ? localizedString(kWidgetTable, "com.orvane.widget.button.disableSync", "Go offline")
                           : localizedString(kWidgetTable, "com.orvane.widget.button.enableSync", "Go online");
}

bool MainTabBarViewModel::syncMenuEnabled() const
{
    // The same three states in which availableAction offers an action; keep the two in step.
    const auto state = syncState();
    return state == MainTabBarSyncState::syncing || state == MainTabBarSyncState::disabled || state == MainTabBarSyncState::synced;
}

void MainTabBarViewModel::enableSync(int source)
{
    if (!m_syncSwitch)
        return;
    // The stored sync status is left alone here; the state moves on when the switch says it is
    // enabling or a new report arrives.
    m_syncSwitch->enable();
    if (m_onSyncSwitched)
        m_onSyncSwitched(true, source);
}

void MainTabBarViewModel::disableSync(int source)
{
    if (!m_syncSwitch)
        return;
    m_syncSwitch->disable();
    if (m_onSyncSwitched)
        m_onSyncSwitched(false, source);
}

void MainTabBarViewModel::exit()
{
    if (m_shellActions.terminate)
        m_shellActions.terminate();
}

void MainTabBarViewModel::openDiscoverPage()
{
    if (m_shellActions.openHelpdesk)
        m_shellActions.openHelpdesk(kDiscoverPagePath);
}

void MainTabBarViewModel::openHelpdeskArticle()
{
    // The shell is called even when no article applies, because it is also what closes the user
    // interface.
    if (m_shellActions.openHelpdesk)
        m_shellActions.openHelpdesk(helpdeskArticlePath().value_or(std::string()));
}

void MainTabBarViewModel::checkForUpdates()
{
    if (m_versionUpdater && m_versionUpdater->engine())
        m_versionUpdater->checkForUpdates();
}

void MainTabBarViewModel::setVersionAvailabilityObserver(std::function<void(bool available)> observer)
{
    // Only the first call registers with the updater, so setVersionUpdater has to come before it;
    // later calls merely replace the function inside the same VersionObserver.
    if (!m_versionObserver) {
        m_versionObserver = std::make_shared<VersionObserver>(weak_from_this(), m_queue);
        // Set before registering, since the immediate answer copies the observer as it arrives and
        // would otherwise find it empty and be lost.
        m_versionObserver->setObserver(std::move(observer));
        if (m_versionUpdater)
            m_versionUpdater->registerWithObserver(m_versionObserver);  // answers at once with the current state
        return;
    }
    m_versionObserver->setObserver(std::move(observer));
}
