// The main tab bar's model: drives, the sync switch and the sync status reduce to one state in the stated
// order, and the status line's text, image, colour, rotation, hover action and helpdesk article, the more
// menu's sync item and the version offer follow it; changes reach the view on the main queue.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "Components/UIKit/Main/MainTabBarViewModel.h"
#include "Platform/Dispatch/MainQueue.h"

using namespace std::chrono_literals;

namespace {

// Feeds the tab bar's model through three doubles, for the drives, the sync status and the sync
// switch, and reads back what it derives from them. Most tests set the inputs directly and query
// the model on the same thread. The observing tests instead fire the stored callbacks from worker
// threads and pump the main queue until the refresh has arrived. Models that hand out closures or
// get released are held by shared_ptr, so a test can drop the last reference and check that late
// calls do nothing.
class FakeDrivesSource final : public MainTabBarDrivesSource {
public:
    std::vector<MainTabBarDrive> configuredDrives() const override
    {
        std::lock_guard lock(mutex);
        return drives;
    }
    void setOnChange(std::function<void()> callback) override
    {
        std::lock_guard lock(mutex);
        onChange = std::move(callback);
    }
    void change(std::vector<MainTabBarDrive> newDrives)
    {
        // The callback is copied under the lock and called after it is released. An observer that
        // reads configuredDrives from the callback locks the same non-recursive mutex, so calling
        // it inside the block would deadlock. The drives are replaced first, so that observer
        // already sees the new list.
        std::function<void()> callback;
        {
            std::lock_guard lock(mutex);
            drives = std::move(newDrives);
            callback = onChange;
        }
        if (callback)
            callback();
    }

    mutable std::mutex mutex;
    std::vector<MainTabBarDrive> drives;
    std::function<void()> onChange;
};

class FakeSyncStatusNotifier final : public OVSyncStatusNotifierProtocol {
public:
    // Keeps the newest block and returns a token that is not tied to it. Releasing the token
    // leaves the block callable, which lets a test send a status after the model is gone.
    std::shared_ptr<OVSyncStatusToken> registerWithBlock(Block newBlock) override
    {
        block = std::move(newBlock);
        return std::make_shared<OVSyncStatusToken>();
    }
    Block block;
};

// Counts the requests but does not change enabled or enabling, so a test that needs the switch to
// have moved sets those fields itself.
class FakeSyncSwitch final : public MainTabBarSyncSwitch {
public:
    bool isEnabled() const override { return enabled; }
    bool isEnabling() const override { return enabling; }
    void enable() override { ++enables; }
    void disable() override { ++disables; }
    bool enabled = true;
    bool enabling = false;
    int enables = 0;
    int disables = 0;
};

TEST(MainTabBarViewModel, StateTextAndImageFollowDrivesThenSyncStatus)
{
    struct Case {
        std::vector<MainTabBarDrive> drives;
        std::optional<SyncStatusInfo> status;
        MainTabBarSyncState state;
        std::string text;
        std::optional<std::string> image;
    };
    const MainTabBarDrive mounted{"Demo", true}, unmounted{"Work", false};
    // The rows show the precedence. Without drives, or with none mounted, status 0 is ignored and
    // the drive text wins; one mounted drive among several is enough for the status to count. With
    // no status at all the state is synced with an empty text.
    const std::vector<Case> cases = {
        {{}, SyncStatusInfo{0, "Syncing", 0}, MainTabBarSyncState::noDrives, "No drives added", std::nullopt},
        {{unmounted}, SyncStatusInfo{0, "Syncing", 0}, MainTabBarSyncState::noMountedDrive, "No drives connected", std::nullopt},
        {{unmounted, mounted}, SyncStatusInfo{0, "Syncing 2 files", 0}, MainTabBarSyncState::syncing, "Syncing 2 files", "syncing_ic"},
        {{mounted}, SyncStatusInfo{1, "Synchronisation error.", 0}, MainTabBarSyncState::error, "Synchronisation error.", std::nullopt},
        {{mounted}, SyncStatusInfo{2, "Not connected", 0}, MainTabBarSyncState::notConnected, "Not connected", std::nullopt},
        {{mounted}, SyncStatusInfo{4, "Sync is off", 0}, MainTabBarSyncState::disabled, "Sync is off", "disabled_ic"},
        {{mounted}, SyncStatusInfo{5, "Up to date", 0}, MainTabBarSyncState::synced, "Up to date", "synced_ic"},
        {{mounted}, std::nullopt, MainTabBarSyncState::synced, "", "synced_ic"},
        {{mounted}, SyncStatusInfo{3, "Limited access", 0}, MainTabBarSyncState::limitedAccess, "Limited access", std::nullopt},
        {{mounted}, SyncStatusInfo{0, "3 files syncing (1.2 MB)", 0}, MainTabBarSyncState::enabling, "Going online", "syncing_ic"},
    };
    for (const auto& c : cases) {
        auto drives = std::make_shared<FakeDrivesSource>();
        drives->drives = c.drives;
        MainTabBarViewModel model(drives, nullptr);
        auto syncSwitch = std::make_shared<FakeSyncSwitch>();
        // The last row has the same status 0 as the syncing row and differs only in this flag: the
        // state becomes enabling, and "Going online" replaces the status's own text.
        syncSwitch->enabling = c.state == MainTabBarSyncState::enabling;
        model.setSyncSwitch(syncSwitch);
        // A row without a status never calls the setter, so it checks the state the model starts
        // with.
        if (c.status)
            model.setSyncStatus(*c.status);
        SCOPED_TRACE(toString(c.state));
        EXPECT_EQ(model.syncState(), c.state);
        EXPECT_EQ(model.statusText(), c.text);
        EXPECT_EQ(model.statusImageName(), c.image);
        EXPECT_EQ(model.statusIsError(), c.state == MainTabBarSyncState::error);
        EXPECT_EQ(model.statusAnimating(), c.state == MainTabBarSyncState::syncing || c.state == MainTabBarSyncState::enabling);
    }
}

// The hover action and the more menu's sync item, state by state; a click runs the switch.
TEST(MainTabBarViewModel, ActionAndSyncItemFollowTheStateAndSwitchSync)
{
    // Rows without an actionTitle leave the loop early, so their image and click counts are not
    // compared; the two menu columns are checked for every row.
    struct Case {
        std::vector<MainTabBarDrive> drives;
        int status;
        bool enabled;
        bool enabling;
        std::optional<std::string> actionTitle;
        std::optional<std::string> actionImage;
        int enablesOnClick;
        int disablesOnClick;
        std::string menuTitle;
        bool menuEnabled;
    };
    const MainTabBarDrive mounted{"Demo", true}, unmounted{"Work", false};
    // The menu title follows the switch and not the state: with no mounted drive it still reads
    // "Go online" when enabled is false. The menu item is enabled in just those rows that offer an
    // action. The action's image is that of the state it leads to, so "Go offline" carries
    // "disabled_ic".
    const std::vector<Case> cases = {
        {{}, 5, true, false, std::nullopt, std::nullopt, 0, 0, "Go offline", false},
        {{unmounted}, 4, false, false, std::nullopt, std::nullopt, 0, 0, "Go online", false},
        {{mounted}, 0, false, true, std::nullopt, std::nullopt, 0, 0, "Go online", false},
        {{mounted}, 0, true, false, "Go offline", "disabled_ic", 0, 1, "Go offline", true},
        {{mounted}, 5, true, false, "Go offline", "disabled_ic", 0, 1, "Go offline", true},
        {{mounted}, 4, false, false, "Go online", "syncing_ic", 1, 0, "Go online", true},
        {{mounted}, 1, true, false, std::nullopt, std::nullopt, 0, 0, "Go offline", false},
        {{mounted}, 2, true, false, std::nullopt, std::nullopt, 0, 0, "Go offline", false},
        {{mounted}, 3, true, false, std::nullopt, std::nullopt, 0, 0, "Go offline", false},
    };
    for (const auto& c : cases) {
        auto drives = std::make_shared<FakeDrivesSource>();
        drives->drives = c.drives;
        auto model = std::make_shared<MainTabBarViewModel>(drives, nullptr);
        auto syncSwitch = std::make_shared<FakeSyncSwitch>();
        syncSwitch->enabled = c.enabled;
        syncSwitch->enabling = c.enabling;
        model->setSyncSwitch(syncSwitch);
        model->setSyncStatus({c.status, "status", 0});
        SCOPED_TRACE(toString(model->syncState()));
        auto action = model->availableAction();
        // Fatal on a mismatch, because the checks below dereference both the action and the
        // expected title.
        ASSERT_EQ(action.has_value(), c.actionTitle.has_value());
        EXPECT_EQ(model->syncMenuTitle(), c.menuTitle);
        EXPECT_EQ(model->syncMenuEnabled(), c.menuEnabled);
        if (!action)
            continue;
        EXPECT_EQ(action->title, *c.actionTitle);
        EXPECT_EQ(action->imageName, c.actionImage);
        action->run();
        EXPECT_EQ(syncSwitch->enables, c.enablesOnClick);
        EXPECT_EQ(syncSwitch->disables, c.disablesOnClick);
        auto run = action->run;
        // The action outlives the model here. Its closure has to notice that the model is gone,
        // and the sum below stays at the 1 left by the first click.
        model.reset();
        run();  // a released model switches nothing
        EXPECT_EQ(syncSwitch->enables + syncSwitch->disables, 1);
    }
}

// Every switch of sync is reported after the switch was asked, with where it came from: 6 the status
// line's action, 5 the more menu; nothing is reported without a switch.
TEST(MainTabBarViewModel, SyncSwitchesAreReportedWithTheirSourceAfterTheSwitchWasAsked)
{
    struct Reported {
        bool enabled;
        int source;
        // Switch calls counted when the report arrives, including the one being reported. The
        // first report therefore carries 1; a report sent before the switch was asked would carry
        // 0.
        int switchCallsBefore;
        bool operator==(const Reported&) const = default;
    };
    const MainTabBarDrive mounted{"Demo", true};
    auto drives = std::make_shared<FakeDrivesSource>();
    drives->drives = {mounted};
    auto model = std::make_shared<MainTabBarViewModel>(drives, nullptr);
    std::vector<Reported> reported;
    // Captured by reference and still null during the first two calls, so a report made without a
    // switch would show up with -1.
    std::shared_ptr<FakeSyncSwitch> syncSwitch;
    model->setOnSyncSwitched([&](bool enabled, int source) {
        reported.push_back({enabled, source, syncSwitch ? syncSwitch->enables + syncSwitch->disables : -1});
    });
    model->enableSync(5);
    model->disableSync(6);
    EXPECT_TRUE(reported.empty()) << "reported without a switch";

    syncSwitch = std::make_shared<FakeSyncSwitch>();
    model->setSyncSwitch(syncSwitch);
    model->setSyncStatus({5, "Up to date", 0});
    model->availableAction()->run();  // "Go offline"
    // The fake does not flip itself, so both the switch and the status are moved by hand before
    // the model offers "Go online".
    syncSwitch->enabled = false;
    model->setSyncStatus({4, "Sync is off", 0});
    model->availableAction()->run();  // "Go online"
    // The switch is already off here, yet the request is passed on and reported as {false, 5, 3}:
    // requests are not filtered by the current setting.
    model->disableSync(5);
    model->enableSync(5);
    const std::vector<Reported> expected = {{false, 6, 1}, {true, 6, 2}, {false, 5, 3}, {true, 5, 4}};
    EXPECT_EQ(reported, expected);
}

// The helpdesk article only for the error state with the sync error 5; the menu's keys only with
// "ui_tests" exactly "enabled"; the discover page and the article through the shell.
TEST(MainTabBarViewModel, HelpdeskArticleKeysAndShellActions)
{
    struct Case {
        int status;
        int syncError;
        std::optional<std::string> article;
    };
    // Both conditions are needed. Status 1 with sync error 4 or 0 gives no article, and neither
    // does sync error 5 under status 0 or 5.
    for (const auto& c : std::vector<Case>{{1, 5, "/hc/en-us/articles/16069445470733"}, {1, 4, std::nullopt}, {1, 0, std::nullopt},
                                           {0, 5, std::nullopt}, {5, 5, std::nullopt}}) {
        auto drives = std::make_shared<FakeDrivesSource>();
        drives->drives = {{"Demo", true}};
        auto model = std::make_shared<MainTabBarViewModel>(drives, nullptr);
        SyncStatusInfo info{c.status, "Synchronisation error.", 0};
        info.syncError = c.syncError;
        model->setSyncStatus(info);
        std::vector<std::string> opened;
        int terminated = 0;
        model->setShellActions({[&] { ++terminated; }, [&](const std::string& path) { opened.push_back(path); }});
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.syncError));
        EXPECT_EQ(model->helpdeskArticlePath(), c.article);
        model->openHelpdeskArticle();
        model->openDiscoverPage();
        model->exit();
        // Two entries are expected in every row: without an article the opener is still called,
        // with the fallback given to value_or.
        EXPECT_EQ(opened, (std::vector<std::string>{c.article.value_or(""), "/hc/en-us"}));
        EXPECT_EQ(terminated, 1);
    }
    for (const auto& [value, enabled] : std::vector<std::pair<std::optional<std::string>, bool>>{
             {std::nullopt, false}, {"enabled", true}, {"Enabled", false}, {"ENABLED", false}, {"1", false}, {"", false}}) {
        // The model accepts a null drives source and a null notifier.
        MainTabBarViewModel model(nullptr, nullptr);
        model.setUITestsVariable(value);
        EXPECT_EQ(model.isUITestingEnabled(), enabled) << value.value_or("(unset)");
    }
    MainTabBarViewModel withoutShell(nullptr, nullptr);
    withoutShell.exit();  // nothing to do
    withoutShell.openDiscoverPage();
}

// Removing the last drive while sync is off switches it back on; with sync on nothing is switched.
TEST(MainTabBarViewModel, LastDriveGoneTurnsSyncBackOn)
{
    for (const bool enabled : {false, true}) {
        auto drives = std::make_shared<FakeDrivesSource>();
        drives->drives = {{"Demo", true}};
        auto model = std::make_shared<MainTabBarViewModel>(drives, nullptr);
        auto syncSwitch = std::make_shared<FakeSyncSwitch>();
        syncSwitch->enabled = enabled;
        model->setSyncSwitch(syncSwitch);
        model->startObserving([] {});
        // The drive is now unmounted but still configured, so it is not the last one gone and sync
        // stays as it was.
        drives->change({{"Demo", false}});
        EXPECT_EQ(syncSwitch->enables, 0);
        // The count is read right after the change, without a turn of the main queue, so the model
        // has to switch inside the source's callback. With sync off enables goes from 0 to 1, with
        // sync on it stays 0.
        drives->change({});
        EXPECT_EQ(syncSwitch->enables, enabled ? 0 : 1);
        // Runs what the model posted to the main queue before the next round builds new objects.
        MainQueue::drain();
    }
}

// The version offer: the observer hears the updater's answer at once and after every check, on the main
// queue; a click checks through the engine, and nothing happens without one.
TEST(MainTabBarViewModel, VersionObserverHearsEveryCheckAndTheButtonAsksTheEngine)
{
    class CountingEngine final : public OVVersionUpdaterEngine {
    public:
        void checkUpdates() override { ++checks; }
        int checks = 0;
    };
    auto updater = std::make_shared<OVVersionUpdater>(nlohmann::json{{"CFBundleShortVersionString", "2.4.1"}});
    // Set before the model gets the updater, so the first answer the observer hears is true.
    updater->setNewVersionAvailable(true);
    auto model = std::make_shared<MainTabBarViewModel>(nullptr, nullptr);
    model->setVersionUpdater(updater);
    model->checkForUpdates();  // no engine: nothing
    EXPECT_TRUE(model->newVersionAvailable());
    std::vector<bool> heard;
    model->setVersionAvailabilityObserver([&](bool available) {
        EXPECT_TRUE(MainQueue::isMainThread());
        heard.push_back(available);
    });
    ASSERT_TRUE(MainQueue::runUntil([&] { return heard.size() == 1; }, 5s));
    // Joining the thread before the next notification fixes the order of the two. The observer
    // still has to run on the main thread, although this check finished on another.
    std::thread([&] { updater->notifyCheckFinishedWithVersionAvailable(false); }).join();
    updater->notifyCheckFinishedWithVersionAvailable(false);  // the same answer again is heard again
    ASSERT_TRUE(MainQueue::runUntil([&] { return heard.size() == 3; }, 5s));
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(model->newVersionAvailable());
    auto engine = std::make_shared<CountingEngine>();
    // The engine is given to the updater after the model already holds it, so the model's next
    // check has to go through the updater to find it.
    updater->setEngine(engine);
    model->checkForUpdates();
    EXPECT_EQ(engine->checks, 1);
}

TEST(MainTabBarViewModel, ChangesFromAnyQueueReachTheViewOnTheMainQueueUntilReleased)
{
    auto drives = std::make_shared<FakeDrivesSource>();
    auto notifier = std::make_shared<FakeSyncStatusNotifier>();
    auto model = std::make_shared<MainTabBarViewModel>(drives, notifier);
    int refreshes = 0;
    // Collects over all refreshes, so one call off the main thread is enough to fail the test at
    // the end.
    bool offMain = false;
    model->startObserving([&] {
        ++refreshes;
        offMain = offMain || !MainQueue::isMainThread();
    });
    ASSERT_TRUE(MainQueue::runUntil([&] { return refreshes == 1; }, 5s));  // at once
    // Each wait lets one refresh arrive before the next source fires, so every step of the counter
    // belongs to one cause: the start, the drives, then the status.
    std::thread([&] { drives->change({{"Demo", true}}); }).join();
    ASSERT_TRUE(MainQueue::runUntil([&] { return refreshes == 2; }, 5s));
    std::thread([&] { notifier->block({0, "Syncing", 0}); }).join();
    ASSERT_TRUE(MainQueue::runUntil([&] { return refreshes == 3; }, 5s));
    // Needs both changes to have arrived: the mounted drive from the first thread and status 0
    // from the second.
    EXPECT_EQ(model->syncState(), MainTabBarSyncState::syncing);
    EXPECT_FALSE(offMain);

    model.reset();
    EXPECT_FALSE(drives->onChange);  // the source no longer calls into a released model
    // The fake still holds the block it was given, so this calls it after the model's release, and
    // it must not touch the model.
    notifier->block({5, "Up to date", 0});
    // The condition never holds, so this pumps the queue for the full 50 ms and gives a stray
    // refresh time to raise the count above 3.
    MainQueue::runUntil([] { return false; }, 50ms);
    EXPECT_EQ(refreshes, 3);
}

}  // namespace
