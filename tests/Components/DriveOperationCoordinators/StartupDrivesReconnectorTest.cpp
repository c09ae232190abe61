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
