// The application's quit through the lifecycle handler, with the real connector and the fake daemon: a
// termination nobody can answer takes the quit alert still open as confirmed and unmounts every drive
// (each keeps its reconnect choice); without windows the headless answer quits at once.
#include <gtest/gtest.h>

#include <future>

#include "App/AppLifecycleCollaborators.h"
#include "App/QuitConfirmationDisplay.h"
#include "Components/Alerts/HeadlessAlertDisplay.h"
#include "tests/Components/DriveOperationCoordinators/ConnectorTestSupport.h"

using namespace std::chrono_literals;
using namespace connectortest;

namespace {

// The windows' display while the user has not chosen: the alert stays until answered or dismissed (a
// dismissed alert answers kAbortResponse, as the dialogs do).
class WaitingAlerts final : public AlertDisplay {
public:
    void present(const MessageProvider& message, Completion completion) override
    {
        shown.push_back(message.messageText);
        pending = std::move(completion);
    }
    void dismissCurrent() override
    {
        ++dismissed;
        if (auto completion = std::exchange(pending, nullptr))
            completion(MessageProvider::kAbortResponse);
    }
    std::vector<std::string> shown;
    Completion pending;
    int dismissed = 0;
};

class RecordingReply final : public DKTerminationReplying {
public:
    void replyToApplicationShouldTerminate(bool shouldTerminate) override { replies.set_value(shouldTerminate); }
    std::promise<bool> replies;
};

class CountingStops final : public DKStoppableService {
public:
    void stop() override { ++stops; }
    std::atomic<int> stops = 0;
};

struct Quit {
    std::shared_ptr<QuitConfirmationDisplay> confirmation;
    std::shared_ptr<RecordingReply> reply = std::make_shared<RecordingReply>();
    std::shared_ptr<CountingStops> uploads = std::make_shared<CountingStops>();
    std::shared_ptr<DKApplicationLifecycleHandler> handler;
};

Quit makeQuit(ConnectorWorld& world, std::shared_ptr<AlertDisplay> display)
{
    Quit quit;
    quit.confirmation = std::make_shared<QuitConfirmationDisplay>(std::move(display));
    DKApplicationLifecycleHandler::Collaborators parts;
    parts.drivesService = world.service;
    parts.drivesConnector = world.connector;
    parts.userDrivesPreferences = world.preferences;
    parts.syncStatusService = std::make_shared<AppUnsyncedFiles>(nullptr);
    parts.uploadService = quit.uploads;
    parts.alertDisplay = quit.confirmation;
    parts.application = quit.reply;
    parts.callbackQueue = DispatchQueue::createSerial("test.quit.callbacks");
    quit.handler = DKApplicationLifecycleHandler::create(parts);
    return quit;
}

bool reconnect(ConnectorWorld& world, Quit& quit)
{
    auto done = std::make_shared<std::promise<void>>();
    quit.handler->reconnectDrives([done] { done->set_value(); });
    return done->get_future().wait_for(60s) == std::future_status::ready && world.service->isDriveMounted("UUID-1") &&
           world.service->isDriveMounted("UUID-2");
}

}  // namespace

TEST(QuitConfirmation, AnUnattendedTerminationConfirmsTheOpenQuitAlertAndEveryDriveIsUnmounted)
{
    ConnectorWorld world("normal");
    ASSERT_TRUE(world.started);
    world.addDrive("Home", "UUID-2");
    auto alerts = std::make_shared<WaitingAlerts>();
    auto quit = makeQuit(world, alerts);
    EXPECT_FALSE(quit.confirmation->confirmPending());  // nothing open yet
    ASSERT_TRUE(reconnect(world, quit));

    quit.handler->quitApplication(false);
    ASSERT_EQ(alerts->shown, (std::vector<std::string>{"Quitting will disconnect all drives."}));
    auto reply = quit.reply->replies.get_future();
    EXPECT_EQ(reply.wait_for(200ms), std::future_status::timeout) << "the quit went on before an answer";
    EXPECT_TRUE(world.service->isAnyDriveMounted());

    // The signal's termination: the alert closes (its own abort answer reaches no one) and the quit goes on.
    EXPECT_TRUE(quit.confirmation->confirmPending());
    EXPECT_EQ(alerts->dismissed, 1);
    ASSERT_EQ(reply.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(reply.get());
    EXPECT_FALSE(world.service->isAnyDriveMounted());
    EXPECT_EQ(quit.uploads->stops, 1);
    EXPECT_TRUE(world.preferences->shouldReconnect(*world.service->loadedDrive("UUID-1")));
    EXPECT_TRUE(world.preferences->shouldReconnect(*world.service->loadedDrive("UUID-2")));
    EXPECT_FALSE(quit.confirmation->confirmPending());  // answered once
}

TEST(QuitConfirmation, WithoutWindowsTheHeadlessAnswerQuitsAndUnmountsEveryDrive)
{
    ConnectorWorld world("normal");
    ASSERT_TRUE(world.started);
    world.addDrive("Home", "UUID-2");
    auto quit = makeQuit(world, std::make_shared<HeadlessAlertDisplay>());
    ASSERT_TRUE(reconnect(world, quit));

    quit.handler->quitApplication(false);
    auto reply = quit.reply->replies.get_future();
    ASSERT_EQ(reply.wait_for(60s), std::future_status::ready);
    EXPECT_TRUE(reply.get());
    EXPECT_FALSE(world.service->isAnyDriveMounted());
    EXPECT_FALSE(quit.confirmation->confirmPending());  // the headless answer left nothing open
}
