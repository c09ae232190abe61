// The application's end when its session ends around it, with the real daemon, a real mount and the
// stand-in sync engine: the X server it draws on ends (as at a log-out), or it is told to quit while a
// program in a mount namespace of its own (a file manager run apart, a hardened service) holds a copy of
// the drive's mount. Either way the quit runs to its end: the application exits, the drive is unmounted, no
// daemon and no sync engine is left, and the drive is reconnected at the next start.
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/MountNamespaceHolder.h"
#include "tests/support/OwnXServer.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr const char* kUnmountedAtQuit = "Quitting - Drive disconnected";
// The application's fallback when a daemon did not report its unmount within the disconnect time-out: it
// then ends the daemon itself.
constexpr const char* kDisconnectTimedOut = "Disconnecting drive timed out";

enum class SessionEnd { theXServerEnds, aQuitWhileAnotherNamespaceHoldsTheMount };

std::string toString(SessionEnd end)
{
    return end == SessionEnd::theXServerEnds ? "TheXServerEnds" : "AQuitWhileAnotherNamespaceHoldsTheMount";
}

class SessionEndEndToEnd : public ::testing::TestWithParam<SessionEnd> {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Documents");
        std::ofstream(world.cloudFolder() / "Documents" / "Notes.txt") << "notes";
        ASSERT_TRUE(world.startCloud());
        world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        ASSERT_TRUE(xServer.start(world.root(), kRealProcessTimeout));
        world.setEnvironment("DISPLAY", xServer.display());
        world.setEnvironment("QT_XCB_GL_INTEGRATION", "none");  // see OrvaneConnectWorld::addDisplayWithoutOpenGL
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));  // no sign-in window opens on the display
        // The drive is the application's once the daemon's report reached it, and the engine runs.
        ASSERT_TRUE(eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Connected"; }))
            << world.listedDrive(kLabel);
        ASSERT_TRUE(eventually([&] { return syncEngine().has_value(); })) << "the sync engine was not started";
    }

    void TearDown() override
    {
        if (HasFailure()) {
            world.printLogsEnd(40000);
        }
    }

    // The sync engine the application runs now: the pid and start time its pid file names, while that
    // process lives.
    std::optional<SeenProcess> syncEngine() const
    {
        std::ifstream file(world.supportFolder() / "SyncService.pid");
        long long pid = 0;
        std::string startTime;
        if (!(file >> pid >> startTime) || pid <= 0)
            return std::nullopt;
        SeenProcess engine{static_cast<pid_t>(pid), startTime};
        if (!engine.isAlive())
            return std::nullopt;
        return engine;
    }

    std::size_t unmountsAtQuit() const
    {
        const auto logs = world.logs();
        std::size_t count = 0;
        for (auto at = logs.find(kUnmountedAtQuit); at != std::string::npos; at = logs.find(kUnmountedAtQuit, at + 1))
            ++count;
        return count;
    }

    RealDaemonWorld world;
    OwnXServer xServer;
};

TEST_P(SessionEndEndToEnd, TheQuitEndsTheDaemonAndTheEngineAndTheDriveReconnectsAtTheNextStart)
{
    auto engine = syncEngine();
    ASSERT_TRUE(engine);
    (void)world.runningDaemons();  // remembered, to be checked once the application has ended
    std::unique_ptr<MountNamespaceHolder> holder;
    switch (GetParam()) {
    case SessionEnd::theXServerEnds:
        xServer.end();
        break;
    case SessionEnd::aQuitWhileAnotherNamespaceHoldsTheMount:
        holder = MountNamespaceHolder::hold(world.mountPoint(kLabel), world.root() / "holder.txt");
        ASSERT_TRUE(holder) << "no mount namespace holds a copy of the drive's mount";
        ASSERT_EQ(::kill(world.applicationPid(), SIGTERM), 0);
        break;
    }
    // The quit's own end of a sanitized daemon and engine on a loaded machine, far below the holder's life.
    auto status = world.waitForApplicationExit(kRealProcessTimeout);
    ASSERT_TRUE(status) << "the application did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout)) << "a daemon outlived the application";
    EXPECT_TRUE(eventually([&] { return !engine->isAlive() || SeenProcess::statField(engine->pid, 3) == "Z"; }))
        << "the sync engine outlived the application";
    EXPECT_TRUE(mountPointsBelow(world.root()).empty()) << "a mount was left behind";
    EXPECT_EQ(unmountsAtQuit(), 1u) << "the quit did not unmount the drive";
    EXPECT_EQ(world.logs().find(kDisconnectTimedOut), std::string::npos)
        << "the daemon did not end after its unmount: the application ended it after the disconnect time-out";
    if (holder) {
        EXPECT_TRUE(holder->isRunning()) << "the holder ended before the quit did";
        holder.reset();
    }
    ASSERT_FALSE(HasFailure());

    // The next start, without a display, connects the drive again by itself: the quit marked it so.
    world.setEnvironment("DISPLAY", "");
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "the drive was not reconnected at the next start";
    EXPECT_TRUE(eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Connected"; }))
        << world.listedDrive(kLabel);
    auto quit = world.quitApplication();
    ASSERT_TRUE(quit) << "the application did not end on SIGTERM";
    EXPECT_EQ(*quit, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
    EXPECT_TRUE(mountPointsBelow(world.root()).empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionEndEndToEnd,
                         ::testing::Values(SessionEnd::theXServerEnds, SessionEnd::aQuitWhileAnotherNamespaceHoldsTheMount),
                         [](const ::testing::TestParamInfo<SessionEnd>& info) { return toString(info.param); });

}  // namespace
