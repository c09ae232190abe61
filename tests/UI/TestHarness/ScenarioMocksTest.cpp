// The test harness's connection monitor, sync-status and cloud-configuration mocks over a scenario:
// their answers, sync switched off and on, the scenario's timed steps, and a step changing what the
// main tab bar shows (offscreen).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>

#include <QApplication>
#include <QLabel>

#include "App/TestHarness/CloudConfigurationUpdatesNotifierMock.h"
#include "App/TestHarness/ConnectionMonitorMock.h"
#include "App/TestHarness/SyncStatusNotifierMock.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Services/SyncStatusService/SyncStatusNotifierStatusItemAdapter.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

using namespace std::chrono_literals;

namespace {

// The counts are distinct and not zero (4, 2, 3, 5000), so a test can tell when switching sync or
// applying a step mixes up or resets a field it should leave alone.
nlohmann::json statusInfo(bool connected, bool syncDisabled)
{
    return {{"syncing", false},      {"syncDisabled", syncDisabled}, {"syncError", 0},   {"allSkippedFiles", 4},
            {"newSkippedFiles", 2},  {"uploading", 3},                {"remainingBytes", 5000}, {"connected", connected},
            {"limitedAccess", false}};
}

// Stands in for a timer: it keeps each delay with its block and runs nothing until the test asks,
// so steps lying seconds apart are tested without waiting and their delays can be checked as
// values.
struct ManualScheduler {
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
    ScenarioScheduler scheduler()
    {
        // The returned scheduler points back at this object, which must therefore outlive every
        // use of it.
        return [this](std::chrono::milliseconds delay, std::function<void()> block) { pending.emplace_back(delay, std::move(block)); };
    }
    // Runs the blocks in the order they were scheduled and ignores their delays. Each block leaves
    // the queue before it runs, so a block that schedules another one is handled too: the loop
    // sees the new entry and goes on.
    void runAll()
    {
        while (!pending.empty()) {
            auto block = std::move(pending.front().second);
            pending.pop_front();
            block();
        }
    }
};

class StaticDrives final : public MainTabBarDrivesSource {
public:
    std::vector<MainTabBarDrive> configuredDrives() const override { return {{"Demo", true}}; }
    // The list of drives is fixed, so there is no change to report and the callback is dropped.
    void setOnChange(std::function<void()>) override {}
};

// Counts the calls, so that a test can tell the one made during registration from those that a
// later step causes.
class CountingObserver final : public DKCloudConfigurationUpdatesObserver {
public:
    void cloudConfigurationUpdated(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>&) override { ++calls; }
    int calls = 0;
};

}  // namespace

TEST(ConnectionMonitorMock, AnswersFromTheScenariosStatusAndSwitchesSyncOffAndOn)
{
    // Sync is on and the connection is up but unstable. The drive questions below are asked for
    // "any", an ID the scenario doesn't have, because the answers come from the one common status.
    auto scenario = scenarioWith({{"statusScenario", {{"statusInfo", statusInfo(true, false)}, {"unstableConnection", true}}}});
    auto monitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
    auto notifier = SyncStatusNotifierMock::create(monitor);
    EXPECT_TRUE(monitor->isOnline());
    EXPECT_TRUE(monitor->isInterfaceEnabled());
    EXPECT_TRUE(monitor->isSyncEnabled());
    EXPECT_TRUE(monitor->hasInternetConnection());
    EXPECT_TRUE(monitor->hasConnectionForDriveId("any"));
    EXPECT_TRUE(monitor->isConnectionUnstableForDriveId("any"));
    EXPECT_FALSE(monitor->hasLimitedConnectionForDriveId("any"));
    EXPECT_TRUE(monitor->offlineDrivesIds().empty());

    // These three lists grow through the rest of the test, so each size checked below is a running
    // total: a change that is reported twice, or not at all, shows in the next size check.
    std::vector<ConnectionStatus> internet;
    std::vector<ConnectionStatus> quality;
    auto internetToken = monitor->observeInternetConnection([&](const ConnectionStatus& status) { internet.push_back(status); });
    auto qualityToken = monitor->observeConnectionQuality([&](const ConnectionStatus& status) { quality.push_back(status); });
    std::vector<SyncStatusInfo> reported;
    {
        auto token = notifier->registerWithBlock([&](const SyncStatusInfo& info) { reported.push_back(info); });
        ASSERT_EQ(reported.size(), 1u) << "a new block is called before registration returns";
    }  // the token released: the block stays

    notifier->disable();
    // The observers are called through the main queue, so it has to be drained before their lists
    // are checked.
    MainQueue::drain();
    EXPECT_FALSE(notifier->isEnabled());
    EXPECT_FALSE(monitor->isSyncEnabled());
    EXPECT_FALSE(monitor->hasInternetConnection());
    EXPECT_TRUE(monitor->isOnline()) << "disabled sync is still online";
    // Everything but the switch stays as the scenario says.
    auto status = monitor->statusInfo();
    EXPECT_EQ(status.uploading(), 3);
    EXPECT_EQ(status.remainingBytes(), 5000);
    EXPECT_EQ(status.allSkippedFiles(), 4);
    EXPECT_EQ(status.newSkippedFiles(), 2);
    ASSERT_EQ(internet.size(), 1u);
    EXPECT_FALSE(internet.back().isSyncEnabled());
    EXPECT_TRUE(quality.empty()) << "a quality observer hears nothing of sync";
    ASSERT_EQ(reported.size(), 2u);
    // This is the second report: the first came with the registration. It arrives although the
    // token is gone, and it must name disabled sync, not a lost connection.
    EXPECT_EQ(reported.back().status, static_cast<int>(SyncStatus::syncDisabled));

    notifier->enable();
    MainQueue::drain();
    EXPECT_TRUE(monitor->hasInternetConnection());
    ASSERT_EQ(internet.size(), 2u);
    EXPECT_TRUE(internet.back().isSyncEnabled());
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_NE(reported.back().status, static_cast<int>(SyncStatus::syncDisabled));
}

TEST(ConnectionMonitorMock, TheScenariosStepsChangeTheStatusAtTheirTime)
{
    // Four steps are written but three get scheduled. The step at -1 is dropped because of its
    // delay, while the step at 3 is scheduled and has no effect when it runs, since "no" is not a
    // boolean.
    auto scenario = scenarioWith({{"statusScenario",
                                   {{"statusInfo", statusInfo(true, false)},
                                    {"unstableConnection", false},
                                    {"steps",
                                     {{{"after", 1.5}, {"statusInfo", {{"connected", false}}}},
                                      {{"after", 3}, {"statusInfo", {{"connected", "no"}}}},  // not a status: changes nothing
                                      {{"after", -1}, {"unstableConnection", true}},           // no such delay: left out
                                      {{"after", 4}, {"statusInfo", {{"connected", true}, {"limitedAccess", true}}},
                                       {"unstableConnection", true}}}}}}});
    auto monitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
    auto notifier = SyncStatusNotifierMock::create(monitor);
    std::vector<SyncStatusInfo> reported;
    auto token = notifier->registerWithBlock([&](const SyncStatusInfo& info) { reported.push_back(info); });
    ManualScheduler clock;
    monitor->scheduleSteps(clock.scheduler());
    ASSERT_EQ(clock.pending.size(), 3u);
    // Delays are seconds in the document and may have a fraction: 1.5 becomes 1500 ms.
    EXPECT_EQ(clock.pending[0].first, 1500ms);
    EXPECT_EQ(clock.pending[1].first, 3000ms);
    EXPECT_EQ(clock.pending[2].first, 4000ms);

    // Runs just the oldest pending step and then the notifications it queued, so the state between
    // two steps can be checked; runAll would go through to the last one.
    auto step = [&] {
        auto block = std::move(clock.pending.front().second);
        clock.pending.pop_front();
        block();
        MainQueue::drain();
    };
    step();
    EXPECT_FALSE(monitor->isOnline());
    EXPECT_EQ(monitor->statusInfo().uploading(), 3) << "a step changes only the fields it names";
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.back().status, static_cast<int>(SyncStatus::offline));
    step();
    EXPECT_FALSE(monitor->isOnline());
    // The malformed step leaves the status as it was and so causes no report either. The total of
    // 2 is the one from the registration plus the one from going offline.
    EXPECT_EQ(reported.size(), 2u);
    step();
    EXPECT_TRUE(monitor->isOnline());
    EXPECT_TRUE(monitor->hasLimitedConnectionForDriveId("any"));
    EXPECT_TRUE(monitor->isAnyConnectionUnstable());
    ASSERT_EQ(reported.size(), 3u);
}

TEST(CloudConfigurationUpdatesNotifierMock, ApplianceAvailabilityFollowsTheHostsAndTheirSteps)
{
    // The first drive starts with a host and the second with an empty list; a third, made below,
    // has no list at all. The step names the second drive alone.
    auto scenario = scenarioWith(
        {{"drivesScenario",
          {{"hosts", {{"UUID-1", {"appliance.example.com"}}, {"UUID-2", nlohmann::json::array()}}},
           {"steps", {{{"after", 2}, {"hosts", {{"UUID-2", {"appliance.example.com"}}}}}}}}}});
    auto mock = CloudConfigurationUpdatesNotifierMock::create(*scenario);
    auto one = Drive::make("One", "UUID-1", "/m/One", "/", "jo", "a.test", "a.test", "d", "", std::nullopt);
    auto two = Drive::make("Two", "UUID-2", "/m/Two", "/", "jo", "a.test", "a.test", "d", "", std::nullopt);
    auto three = Drive::make("Three", "UUID-3", "/m/Three", "/", "jo", "a.test", "a.test", "d", "", std::nullopt);
    EXPECT_TRUE(mock->isVortiqAvailableForDrive(*one));
    EXPECT_FALSE(mock->isVortiqAvailableForDrive(*two)) << "an empty list";
    EXPECT_FALSE(mock->isVortiqAvailableForDrive(*three)) << "no list";
    EXPECT_EQ(mock->localReadEventPeriodForDrive(*one).count(), 600);
    EXPECT_FALSE(mock->isConnectedFoldersEnabledForDrive(*one));

    auto observer = std::make_shared<CountingObserver>();
    // The mock tells a new observer at once, so the count starts from 1 and the step's call brings
    // it to 2.
    mock->registerObserver(observer);
    EXPECT_EQ(observer->calls, 1) << "told once, during registration";
    ManualScheduler clock;
    mock->scheduleSteps(clock.scheduler());
    ASSERT_EQ(clock.pending.size(), 1u);
    EXPECT_EQ(clock.pending.front().first, 2000ms);
    clock.runAll();
    EXPECT_EQ(observer->calls, 2) << "a step tells the observers again";
    EXPECT_TRUE(mock->isVortiqAvailableForDrive(*two));
    // The step's hosts replace the whole table and are not merged into it: the first drive isn't
    // named in the step and so loses the appliance it had.
    EXPECT_FALSE(mock->isVortiqAvailableForDrive(*one));
}

TEST(ScenarioSteps, AStatusStepChangesWhatTheMainTabBarShows)
{
    offscreenApplication();
    auto scenario = scenarioWith({{"statusScenario",
                                   {{"statusInfo", statusInfo(true, false)},
                                    {"unstableConnection", false},
                                    {"steps", {{{"after", 1}, {"statusInfo", {{"connected", false}}}}}}}}});
    auto monitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
    auto notifier = SyncStatusNotifierMock::create(monitor);
    auto model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(), notifier);
    MainTabBarViewController view(model);
    // The label is read after the queued status updates have run; otherwise the text kept as the
    // one before the step might not be the scenario's.
    MainQueue::drain();
    auto* status = view.findChild<QLabel*>("MainTabBar-StatusButton");
    ASSERT_TRUE(status);
    const auto before = status->text().toStdString();
    EXPECT_EQ(before, monitor->statusInfo().statusDescription());

    ManualScheduler clock;
    monitor->scheduleSteps(clock.scheduler());
    clock.runAll();
    MainQueue::drain();
    QApplication::processEvents();
    // The expected text is worked out from a separately decoded status that differs from the first
    // one only in "connected". The check that it differs from the earlier text matters: with equal
    // texts the last check would pass even if the label had never changed.
    const auto offline = OVSyncStatusInfo::decode(statusInfo(false, false))->statusDescription();
    EXPECT_NE(offline, before);
    EXPECT_EQ(status->text().toStdString(), offline);
}
