// The main tab bar's model: drives and sync status reduce to one state in the stated order, and the
// status line's text, image, colour and drives line follow it; changes reach the view on the main queue.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "Components/UIKit/Main/MainTabBarViewModel.h"
#include "Platform/Dispatch/MainQueue.h"

using namespace std::chrono_literals;

namespace {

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
    std::shared_ptr<OVSyncStatusToken> registerWithBlock(Block newBlock) override
    {
        block = std::move(newBlock);
        return std::make_shared<OVSyncStatusToken>();
    }
    Block block;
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
    const std::vector<Case> cases = {
        {{}, SyncStatusInfo{0, "Syncing", 0}, MainTabBarSyncState::noDrives, "No drives added", std::nullopt},
        {{unmounted}, SyncStatusInfo{0, "Syncing", 0}, MainTabBarSyncState::noMountedDrive, "No drives connected", std::nullopt},
        {{unmounted, mounted}, SyncStatusInfo{0, "Syncing 2 files", 0}, MainTabBarSyncState::syncing, "Syncing 2 files", "syncing_ic"},
        {{mounted}, SyncStatusInfo{1, "Synchronisation error.", 0}, MainTabBarSyncState::error, "Synchronisation error.", std::nullopt},
        {{mounted}, SyncStatusInfo{2, "Not connected", 0}, MainTabBarSyncState::notConnected, "Not connected", std::nullopt},
        {{mounted}, SyncStatusInfo{4, "Sync is off", 0}, MainTabBarSyncState::disabled, "Sync is off", "disabled_ic"},
        {{mounted}, SyncStatusInfo{5, "Up to date", 0}, MainTabBarSyncState::synced, "Up to date", "synced_ic"},
        {{mounted}, std::nullopt, MainTabBarSyncState::synced, "", "synced_ic"},
    };
    for (const auto& c : cases) {
        auto drives = std::make_shared<FakeDrivesSource>();
        drives->drives = c.drives;
        MainTabBarViewModel model(drives, nullptr);
        if (c.status)
            model.setSyncStatus(*c.status);
        SCOPED_TRACE(toString(c.state));
        EXPECT_EQ(model.syncState(), c.state);
        EXPECT_EQ(model.statusText(), c.text);
        EXPECT_EQ(model.statusImageName(), c.image);
        EXPECT_EQ(model.statusIsError(), c.state == MainTabBarSyncState::error);
    }
}

TEST(MainTabBarViewModel, DrivesLineNamesEachDriveAndItsConnection)
{
    auto drives = std::make_shared<FakeDrivesSource>();
    MainTabBarViewModel model(drives, nullptr);
    EXPECT_EQ(model.drivesText(), "");
    drives->drives = {{"Demo", true}, {"Work <b>", false}};
    EXPECT_EQ(model.drivesText(), "Demo: Connected  ·  Work <b>: Not connected");
}

TEST(MainTabBarViewModel, ChangesFromAnyQueueReachTheViewOnTheMainQueueUntilReleased)
{
    auto drives = std::make_shared<FakeDrivesSource>();
    auto notifier = std::make_shared<FakeSyncStatusNotifier>();
    auto model = std::make_shared<MainTabBarViewModel>(drives, notifier);
    int refreshes = 0;
    bool offMain = false;
    model->startObserving([&] {
        ++refreshes;
        offMain = offMain || !MainQueue::isMainThread();
    });
    ASSERT_TRUE(MainQueue::runUntil([&] { return refreshes == 1; }, 5s));  // at once
    std::thread([&] { drives->change({{"Demo", true}}); }).join();
    ASSERT_TRUE(MainQueue::runUntil([&] { return refreshes == 2; }, 5s));
    std::thread([&] { notifier->block({0, "Syncing", 0}); }).join();
    ASSERT_TRUE(MainQueue::runUntil([&] { return refreshes == 3; }, 5s));
    EXPECT_EQ(model->syncState(), MainTabBarSyncState::syncing);
    EXPECT_FALSE(offMain);

    model.reset();
    EXPECT_FALSE(drives->onChange);  // the source no longer calls into a released model
    notifier->block({5, "Up to date", 0});
    MainQueue::runUntil([] { return false; }, 50ms);
    EXPECT_EQ(refreshes, 3);
}

}  // namespace
