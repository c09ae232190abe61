// The drive connector starting real daemon processes (the fake daemon) that talk to the real IPC server:
// a normal mount and unmount, a daemon that exits early, one that hangs, one that refuses to unmount and
// is then killed with SIGKILL, and a request replaced by a newer one. Every request is answered once.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <future>

#include "Common/LaunchContext/DKDriveLaunchArguments.h"
#include "Platform/Process/ProcessLockFile.h"
#include "tests/Components/DriveOperationCoordinators/ConnectorTestSupport.h"


using namespace std::chrono_literals;

using namespace connectortest;

// The sync engine only serves offline folders: with or without it the drive mounts and unmounts.
TEST(DriveConnector, NormalDaemonMountsGetsItsDetailsAndUnmountsOnRequest)
{
    for (bool engineRuns : {true, false}) {
        SCOPED_TRACE(engineRuns ? "with a sync engine" : "without a sync engine");
        std::shared_ptr<DKDesktopSyncManaging> sync;
        if (engineRuns)
            sync = std::make_shared<AcceptingSyncManager>();
        else
            sync = std::make_shared<NullDesktopSyncManager>();
        ConnectorWorld world("normal", {}, sync);
        ASSERT_TRUE(world.started);
        Answer connected;
        world.connector->connect(world.drive, connected.completion());
        auto outcome = connected.wait();
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->success) << (outcome->error ? outcome->error->description() : "");
        EXPECT_TRUE(world.service->isDriveMounted("UUID-1"));
        EXPECT_TRUE(world.preferences->shouldReconnect(*world.drive));

        // The daemon got its launch arguments and, over IPC, its drive and token.
        auto arguments = nlohmann::json::parse(std::ifstream(world.file("UUID-1.arguments")));
        ASSERT_EQ(arguments.size(), 8u);
        EXPECT_EQ(arguments[4], "-driveId");
        EXPECT_EQ(arguments[5], "UUID-1");
        auto details = nlohmann::json::parse(std::ifstream(world.file("UUID-1.details.json")));
        EXPECT_EQ(details["drive"]["driveName"], "Work");
        EXPECT_EQ(details["token"]["accessToken"], "access-1");

        auto daemon = world.connector->runningTask("UUID-1");
        ASSERT_TRUE(daemon);
        Answer disconnected;
        world.connector->disconnect(world.drive, false, false, disconnected.completion());
        outcome = disconnected.wait();
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->success);
        EXPECT_FALSE(world.service->isDriveMounted("UUID-1"));
        EXPECT_FALSE(world.preferences->shouldReconnect(*world.drive));  // the user disconnected it
        auto end = daemon->waitForExit(15s);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exitStatus, std::optional<int>(0));

        // Disconnecting a drive that is not mounted answers success at once.
        Answer again;
        world.connector->disconnect(world.drive, false, true, again.completion());
        ASSERT_TRUE(again.wait());
        EXPECT_TRUE(again.outcomes.front().success);
        EXPECT_EQ(connected.count() + disconnected.count() + again.count(), 3u);
    }
}

TEST(DriveConnector, DaemonThatExitsBeforeMountingFailsTheConnect)
{
    ConnectorWorld world("exit-early");
    ASSERT_TRUE(world.started);
    Answer connected;
    world.connector->connect(world.drive, connected.completion());
    auto outcome = connected.wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->success);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, DKDriveConnector::daemonEnded);
    EXPECT_FALSE(world.service->isDriveMounted("UUID-1"));
}

TEST(DriveConnector, HangingDaemonIsStoppedAtTheTimeLimitAndAReplacedRequestIsStillAnswered)
{
    DKDriveConnector::Limits limits;
    limits.connect = 3s;
    ConnectorWorld world("hang", limits);
    ASSERT_TRUE(world.started);
    Answer first;
    Answer second;
    world.connector->connect(world.drive, first.completion());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(world.file("UUID-1.pid")); }));
    world.connector->connect(world.drive, second.completion());
    auto replaced = first.wait();
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->success);
    EXPECT_EQ(replaced->error->code, DKDriveConnector::replaced);

    auto daemon = world.connector->runningTask("UUID-1");
    auto timedOut = second.wait();
    ASSERT_TRUE(timedOut);
    EXPECT_FALSE(timedOut->success);
    EXPECT_EQ(timedOut->error->code, DKDriveConnector::timedOut);
    if (daemon) {
        EXPECT_TRUE(daemon->waitForExit(10s));
    }
    EXPECT_FALSE(world.service->isDriveMounted("UUID-1"));
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(second.count(), 1u);
}

TEST(DriveConnector, BusyDaemonRefusesUnmountAndAKilledDaemonLeavesTheDriveUnmounted)
{
    ConnectorWorld world("busy");
    ASSERT_TRUE(world.started);
    Answer connected;
    world.connector->connect(world.drive, connected.completion());
    ASSERT_TRUE(connected.wait());
    ASSERT_TRUE(connected.outcomes.front().success);

    Answer refused;
    world.connector->disconnect(world.drive, false, true, refused.completion());
    auto outcome = refused.wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->success);
    EXPECT_EQ(outcome->error->code, DKDriveConnector::unmountFailed);
    EXPECT_TRUE(world.service->isDriveMounted("UUID-1"));

    auto daemon = world.connector->runningTask("UUID-1");
    ASSERT_TRUE(daemon);
    ASSERT_GT(daemon->pid(), 0);
    daemon->signal(SIGKILL);
    auto end = daemon->waitForExit(15s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->signal, std::optional<int>(SIGKILL));
    EXPECT_TRUE(eventually([&] { return !world.service->isDriveMounted("UUID-1"); }));
    EXPECT_EQ(refused.count(), 1u);

    // The daemon's end may still be handled on its watcher thread: letting the connector go waits for that
    // and ends the connector here, so none of it runs on past its owner (into the end of the program).
    std::weak_ptr<DKDriveConnector> weak = world.connector;
    world.connector.reset();
    EXPECT_TRUE(weak.expired());
}

// A daemon of the drive left from before (started by an earlier run of the application, which the
// connector does not know) holds the drive's lock: the connector ends it before it starts the new daemon,
// which then takes the lock and mounts. Without that the new daemon finds the lock held and gives up.
TEST(DriveConnector, ADaemonLeftFromBeforeIsEndedBeforeTheNewOneStarts)
{
    ConnectorWorld world("hang");
    ASSERT_TRUE(world.started);
    auto leftOver = DaemonProcess::launch(FAKE_DRIVE_DAEMON_PATH,
                                          DKDriveLaunchArguments{"ipc:///nowhere", "ipc:///nowhere", "UUID-1", false}
                                              .arrayRepresentation(),
                                          nullptr);
    ASSERT_TRUE(leftOver);
    ASSERT_TRUE(eventually([&] { return ProcessLockFile::holder(world.file("UUID-1.lock")) == (*leftOver)->pid(); }));

    world.setMode("normal");
    Answer connected;
    world.connector->connect(world.drive, connected.completion());
    auto outcome = connected.wait();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->success) << (outcome->error ? outcome->error->description() : "");
    auto end = (*leftOver)->waitForExit(5s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitStatus, std::optional<int>(0));  // it ended on SIGTERM as a daemon does
    auto daemon = world.connector->runningTask("UUID-1");
    ASSERT_TRUE(daemon);
    EXPECT_NE(daemon->pid(), (*leftOver)->pid());
    EXPECT_EQ(ProcessLockFile::holder(world.file("UUID-1.lock")), daemon->pid());
}

TEST(DriveConnector, StatusReportForAnUnknownDriveIsDropped)
{
    ConnectorWorld world("normal");
    world.connector->drivesStatusChanged(0, {{"driveUUID", "NOT-LOADED"}, {"driveName", "x"}});
    world.connector->drivesStatusChanged(0, nlohmann::json::array());
    EXPECT_FALSE(world.service->isAnyDriveMounted());
}

// The application ends while a drive connects (its daemon has not reported yet, so the quit unmounted
// nothing): the daemon ends with the connector's shut-down even though another part still holds the
// connector, the pending connect is answered with failure, and a later connect starts nothing.
TEST(DriveConnector, ShutDownEndsADaemonStillConnectingWhileTheConnectorIsStillHeld)
{
    Answer connecting;
    Answer late;
    ConnectorWorld world("hang");
    ASSERT_TRUE(world.started);
    world.connector->connect(world.drive, connecting.completion());
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(world.file("UUID-1.pid")); }));
    auto daemon = world.connector->runningTask("UUID-1");
    ASSERT_TRUE(daemon);
    auto stillHeld = world.connector;
    world.connector->shutDown();
    EXPECT_TRUE(daemon->waitForExit(15s)) << "the connecting daemon outlived the shut-down";
    auto answer = connecting.wait();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->success);
    stillHeld->connect(world.drive, late.completion());
    auto refused = late.wait();
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->success);
    EXPECT_FALSE(stillHeld->runningTask("UUID-1"));
}
