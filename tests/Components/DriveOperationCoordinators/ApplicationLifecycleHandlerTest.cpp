// The drive work at start and quit with the real connector and the fake daemon: reconnection of the
// flagged drives only (none when drives cannot be mounted, and never a second connect of a drive that is
// connecting), a failed first drive stopping the rest, the quit alert chosen by the unsynced
// files, a cancelled (or unanswered) quit leaving the drives mounted, and a confirmed quit unmounting
// every drive with its reconnect flag kept on.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "Components/DriveOperationCoordinators/DKApplicationLifecycleHandler.h"
#include "tests/Components/DriveOperationCoordinators/ConnectorTestSupport.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace connectortest;

namespace {

class CountingSyncStatus final : public DKSyncStatusProviding {
public:
    std::map<std::string, std::uint64_t> counts;
    std::uint64_t numberOfUnsyncedFiles(const std::string& driveId) override
    {
        auto found = counts.find(driveId);
        return found == counts.end() ? 0 : found->second;
    }
};
class StopCounter final : public DKStoppableService {
public:
    void stop() override { ++stops; }
    std::atomic<int> stops = 0;
};
class RecordingApplication final : public DKTerminationReplying {
public:
    void replyToApplicationShouldTerminate(bool shouldTerminate) override { replies.set_value(shouldTerminate); }
    std::promise<bool> replies;
};

// Answers every alert at once with the same response, as a user (or a closing alert) would.
class RecordingAlerts final : public AlertDisplay {
public:
    explicit RecordingAlerts(int response) : m_response(response) {}
    void present(const MessageProvider& message, Completion completion) override
    {
        shown.push_back(message.messageText);
        if (completion)
            completion(m_response);
    }
    void dismissCurrent() override {}
    std::vector<std::string> shown;

private:
    const int m_response;
};

constexpr int kQuit = MessageProvider::kFirstButtonResponse;
constexpr int kCancel = MessageProvider::kFirstButtonResponse + 1;

struct Handler {
    std::shared_ptr<DKApplicationLifecycleHandler> handler;
    std::shared_ptr<RecordingAlerts> alerts;
    std::shared_ptr<RecordingApplication> application = std::make_shared<RecordingApplication>();
    std::shared_ptr<StopCounter> uploads = std::make_shared<StopCounter>();
    std::shared_ptr<CountingSyncStatus> syncStatus = std::make_shared<CountingSyncStatus>();
};

Handler makeHandler(ConnectorWorld& world, int answer, std::function<bool()> mountingAvailable = {})
{
    Handler made;
    made.alerts = std::make_shared<RecordingAlerts>(answer);
    DKApplicationLifecycleHandler::Collaborators parts;
    parts.drivesService = world.service;
    parts.drivesConnector = world.connector;
    parts.userDrivesPreferences = world.preferences;
    parts.syncStatusService = made.syncStatus;
    parts.uploadService = made.uploads;
    parts.alertDisplay = made.alerts;
    parts.application = made.application;
    parts.callbackQueue = DispatchQueue::createSerial("test.lifecycle.callbacks");
    parts.mountingAvailable = std::move(mountingAvailable);
    made.handler = DKApplicationLifecycleHandler::create(parts);
    return made;
}

bool await(const std::function<void(std::function<void()>)>& operation)
{
    auto done = std::make_shared<std::promise<void>>();
    operation([done] { done->set_value(); });
    return done->get_future().wait_for(60s) == std::future_status::ready;
}

}  // namespace

TEST(ApplicationLifecycle, QuitAlertFollowsTheDrivesWithUnsyncedFiles)
{
    EXPECT_EQ(DKApplicationLifecycleHandler::quitAlert({}).messageText, "Quitting will disconnect all drives.");
    // The English texts name the drive and the count, with the form of "file" that fits it.
    EXPECT_EQ(DKApplicationLifecycleHandler::quitAlert({{"Work", 3}}).messageText,
              "If you disconnect 'Work', 3 files will resume syncing the next time you connect.");
    EXPECT_EQ(DKApplicationLifecycleHandler::quitAlert({{"Work", 1}}).messageText,
              "If you disconnect 'Work', 1 file will resume syncing the next time you connect.");
    EXPECT_EQ(DKApplicationLifecycleHandler::quitAlert({{"X Y file / files", 2}}).messageText,
              "If you disconnect 'X Y file / files', 2 files will resume syncing the next time you connect.");
    auto several = DKApplicationLifecycleHandler::quitAlert({{"Work", 2}, {"Home", 5}});
    EXPECT_EQ(several.messageText, "If you quit, 7 files will resume syncing the next time you connect.");
    EXPECT_EQ(several.buttons, (std::vector<AlertButton>{{"Disconnect and quit application"}, {"Cancel"}}));
}

TEST(ApplicationLifecycle, ReconnectsFlaggedDrivesAndQuitUnmountsKeepingTheFlags)
{
    ConnectorWorld world("normal");
    ASSERT_TRUE(world.started);
    world.addDrive("Home", "UUID-2");
    world.addDrive("Off", "UUID-3");
    world.preferences->setShouldReconnect(false, *world.service->loadedDrive("UUID-3"));  // the user disconnected it

    auto cancelling = makeHandler(world, kCancel);
    ASSERT_TRUE(await([&](auto done) { cancelling.handler->reconnectDrives(done); }));
    EXPECT_TRUE(world.service->isDriveMounted("UUID-1"));
    EXPECT_TRUE(world.service->isDriveMounted("UUID-2"));
    EXPECT_FALSE(world.service->isDriveMounted("UUID-3"));

    // Cancelled: nothing is unmounted and the application keeps running.
    cancelling.syncStatus->counts = {{"UUID-1", 3}};
    cancelling.handler->quitApplication(false);
    EXPECT_FALSE(cancelling.application->replies.get_future().get());
    ASSERT_EQ(cancelling.alerts->shown.size(), 1u);
    EXPECT_EQ(cancelling.alerts->shown[0], DKApplicationLifecycleHandler::quitAlert({{"Work", 3}}).messageText);
    EXPECT_TRUE(world.service->isDriveMounted("UUID-1"));

    // An alert that closed itself, or that a newer message replaced, answered nothing: nothing quits either.
    auto closed = makeHandler(world, MessageProvider::kAbortResponse);
    closed.handler->quitApplication(false);
    EXPECT_FALSE(closed.application->replies.get_future().get());
    EXPECT_EQ(closed.alerts->shown.size(), 1u);
    EXPECT_TRUE(world.service->isDriveMounted("UUID-1"));

    // Confirmed: every mounted drive is unmounted, services stop, the flags stay on for the next start.
    auto quitting = makeHandler(world, kQuit);
    quitting.handler->quitApplication(false);
    auto reply = quitting.application->replies.get_future();
    ASSERT_EQ(reply.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(reply.get());
    EXPECT_EQ(quitting.uploads->stops, 1);
    EXPECT_FALSE(world.service->isAnyDriveMounted());
    EXPECT_TRUE(world.preferences->shouldReconnect(*world.service->loadedDrive("UUID-1")));
    EXPECT_TRUE(world.preferences->shouldReconnect(*world.service->loadedDrive("UUID-2")));
    EXPECT_FALSE(world.preferences->shouldReconnect(*world.service->loadedDrive("UUID-3")));

    // Powering off with nothing mounted asks nothing.
    auto poweringOff = makeHandler(world, kCancel);
    poweringOff.handler->quitApplication(true);
    EXPECT_TRUE(poweringOff.application->replies.get_future().get());
    EXPECT_TRUE(poweringOff.alerts->shown.empty());
}

TEST(ApplicationLifecycle, FailedFirstDriveLeavesTheRestDisconnected)
{
    ConnectorWorld world("mount-fail");
    ASSERT_TRUE(world.started);
    world.addDrive("Home", "UUID-2");
    world.addDrive("Third", "UUID-3");
    auto made = makeHandler(world, kQuit);
    ASSERT_TRUE(await([&](auto done) { made.handler->reconnectDrives(done); }));
    EXPECT_FALSE(world.service->isAnyDriveMounted());
    // Only the first drive's daemon was started.
    EXPECT_TRUE(std::filesystem::exists(world.file("UUID-1.arguments")));
    EXPECT_FALSE(std::filesystem::exists(world.file("UUID-2.arguments")));
    EXPECT_FALSE(std::filesystem::exists(world.file("UUID-3.arguments")));

    // Synchronizing hands every drive to the store again and completes once.
    ASSERT_TRUE(await([&](auto done) { made.handler->synchronizeDrives(done); }));
}

namespace {

// Keeps the alert on screen until the test answers it, as a user who has not chosen yet.
class WaitingAlerts final : public AlertDisplay {
public:
    void present(const MessageProvider& message, Completion completion) override
    {
        shown.push_back(message);
        pending = std::move(completion);
    }
    void dismissCurrent() override {}
    void answer(int response)
    {
        if (auto completion = std::exchange(pending, nullptr))
            completion(response);
    }
    std::vector<MessageProvider> shown;
    Completion pending;
};

}  // namespace

// With mounted drives the quit asks first, its text naming what has not synced yet (none, one drive, the
// total of several), with the quit and cancel buttons; nothing ends before the answer, and only the quit
// button unmounts and lets the application end. With nothing mounted it ends without asking.
TEST(ApplicationLifecycle, QuitAsksWithThePendingUploadsTextAndOnlyTheQuitButtonQuits)
{
    ConnectorWorld world("normal");
    ASSERT_TRUE(world.started);
    world.addDrive("Home", "UUID-2");
    {
        auto nothingMounted = makeHandler(world, kCancel);
        nothingMounted.handler->quitApplication(false);
        auto reply = nothingMounted.application->replies.get_future();
        ASSERT_EQ(reply.wait_for(60s), std::future_status::ready);
        EXPECT_TRUE(reply.get());
        EXPECT_TRUE(nothingMounted.alerts->shown.empty());
    }
    ASSERT_TRUE(await([&](auto done) { makeHandler(world, kQuit).handler->reconnectDrives(done); }));
    ASSERT_TRUE(world.service->isDriveMounted("UUID-1") && world.service->isDriveMounted("UUID-2"));

    struct Case {
        std::string name;
        std::map<std::string, std::uint64_t> unsynced;  // by drive id
        std::string message;
    };
    const std::vector<Case> cases = {
        {"all synced", {}, "Quitting will disconnect all drives."},
        {"one drive", {{"UUID-2", 3}}, "If you disconnect 'Home', 3 files will resume syncing the next time you connect."},
        {"two drives", {{"UUID-1", 2}, {"UUID-2", 5}}, "If you quit, 7 files will resume syncing the next time you connect."},
    };
    for (const auto& c : cases) {
        for (const int response : {kCancel, MessageProvider::kAbortResponse, kQuit}) {
            SCOPED_TRACE(c.name + " / " + std::to_string(response));
            const bool last = &c == &cases.back() && response == kQuit;
            if (response == kQuit && !last)
                continue;  // a confirmed quit unmounts: only the last case confirms
            auto made = makeHandler(world, kCancel);
            auto alerts = std::make_shared<WaitingAlerts>();
            DKApplicationLifecycleHandler::Collaborators parts;
            parts.drivesService = world.service;
            parts.drivesConnector = world.connector;
            parts.userDrivesPreferences = world.preferences;
            parts.syncStatusService = made.syncStatus;
            parts.uploadService = made.uploads;
            parts.alertDisplay = alerts;
            parts.application = made.application;
            parts.callbackQueue = DispatchQueue::createSerial("test.lifecycle.callbacks");
            made.syncStatus->counts = c.unsynced;
            auto handler = DKApplicationLifecycleHandler::create(parts);
            handler->quitApplication(false);
            ASSERT_EQ(alerts->shown.size(), 1u);
            EXPECT_EQ(alerts->shown[0].messageText, c.message);
            EXPECT_EQ(alerts->shown[0].buttons,
                      (std::vector<AlertButton>{{"Disconnect and quit application"}, {"Cancel"}}));
            auto reply = made.application->replies.get_future();
            EXPECT_EQ(reply.wait_for(200ms), std::future_status::timeout) << "answered before the user chose";
            alerts->answer(response);
            ASSERT_EQ(reply.wait_for(60s), std::future_status::ready);
            EXPECT_EQ(reply.get(), last);
            EXPECT_EQ(world.service->isAnyDriveMounted(), !last);
            EXPECT_EQ(made.uploads->stops, last ? 1 : 0);
        }
    }
}

// A drive is connected at start only when drives can be mounted in this run and its reconnect choice says
// so; the completion runs once in every case.
TEST(ApplicationLifecycle, ReconnectsADriveOnlyWhenMountingIsAvailableAndItsChoiceSaysSo)
{
    struct Case {
        const char* name;
        bool mountingAvailable;
        bool shouldReconnect;
        bool mounted;
    };
    const Case cases[] = {
        {"to reconnect", true, true, true},
        {"left disconnected by the user", true, false, false},
        {"FUSE not usable", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectorWorld world("normal");
        ASSERT_TRUE(world.started);
        world.preferences->setShouldReconnect(c.shouldReconnect, *world.drive);
        auto made = makeHandler(world, kQuit, [available = c.mountingAvailable] { return available; });
        std::atomic<int> completions = 0;
        made.handler->reconnectDrives([&] { ++completions; });
        ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }, 60s));
        EXPECT_EQ(world.service->isDriveMounted("UUID-1"), c.mounted);
        EXPECT_EQ(completions.load(), 1);
    }
}

// A drive added while the application starts is connecting when the start's reconnection runs: that
// connect is left alone (a second one would replace it and the addition would be reported as failed).
TEST(ApplicationLifecycle, ReconnectionLeavesADriveThatIsConnectingToItsConnect)
{
    Answer added;  // outlives the connector, which answers it with failure when it goes
    ConnectorWorld world("hang");  // the first connect waits for its daemon's report
    ASSERT_TRUE(world.started);
    world.connector->connect(world.drive, added.completion());
    ASSERT_TRUE(world.connector->isConnecting("UUID-1"));
    auto made = makeHandler(world, kQuit);
    std::atomic<int> completions = 0;
    made.handler->reconnectDrives([&] { ++completions; });
    EXPECT_TRUE(waitFor([&] { return completions.load() > 0; }, 10s)) << "the reconnection waited for a connect of its own";
    EXPECT_FALSE(added.wait(500ms)) << "the addition's connect was answered (replaced)";
    EXPECT_TRUE(world.connector->isConnecting("UUID-1"));
}
