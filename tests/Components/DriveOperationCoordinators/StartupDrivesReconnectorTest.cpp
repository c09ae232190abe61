// The start's reconnection against the real connector and fake daemons: a drive is connected only when
// FUSE is usable and its reconnect choice says so, and the completion runs once in every case.
#include <gtest/gtest.h>

#include <atomic>

#include "Components/DriveOperationCoordinators/StartupDrivesReconnector.h"
#include "tests/Components/DriveOperationCoordinators/ConnectorTestSupport.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace connectortest;

TEST(StartupDrivesReconnector, ConnectsTheDrivesToReconnectWhenFuseIsUsableAndCompletesOnce)
{
    struct Case {
        const char* name;
        bool fuseReady;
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
        StartupDrivesReconnector::Parts parts;
        parts.drivesService = world.service;
        parts.connector = world.connector;
        parts.preferences = world.preferences;
        parts.fuseReady = c.fuseReady;
        std::atomic<int> completions = 0;
        StartupDrivesReconnector::reconnect(parts, [&] { ++completions; });
        ASSERT_TRUE(waitFor([&] { return completions.load() > 0; }, 60s));
        EXPECT_EQ(world.service->isDriveMounted("UUID-1"), c.mounted);
        EXPECT_EQ(completions.load(), 1);
    }
}

// A drive added while the application starts is connecting when the start's reconnection runs: that
// connect is left alone (a second one would replace it and the addition would be reported as failed).
TEST(StartupDrivesReconnector, LeavesADriveThatIsConnectingToItsConnect)
{
    Answer added;  // outlives the connector, which answers it with failure when it goes
    ConnectorWorld world("hang");  // the first connect waits for its daemon's report
    ASSERT_TRUE(world.started);
    world.connector->connect(world.drive, added.completion());
    ASSERT_TRUE(world.connector->isConnecting("UUID-1"));
    StartupDrivesReconnector::Parts parts;
    parts.drivesService = world.service;
    parts.connector = world.connector;
    parts.preferences = world.preferences;
    std::atomic<int> completions = 0;
    StartupDrivesReconnector::reconnect(parts, [&] { ++completions; });
    EXPECT_TRUE(waitFor([&] { return completions.load() > 0; }, 10s)) << "the reconnection waited for a connect of its own";
    EXPECT_FALSE(added.wait(500ms)) << "the addition's connect was answered (replaced)";
    EXPECT_TRUE(world.connector->isConnecting("UUID-1"));
}
