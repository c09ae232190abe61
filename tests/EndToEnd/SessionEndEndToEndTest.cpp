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
#include <string_view>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/MountNamespaceHolder.h"
#include "tests/support/OwnXServer.h"
#include "tests/support/StoppableRelay.h"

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

    std::optional<SeenProcess> syncEngine() const { return world.runningSyncEngine(); }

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

// The quit while the service takes connections and answers nothing (stopped, as by SIGSTOP): a relay in
// front of the fake cloud stops. The drive's start-up event waits in its analytics bucket for the quit's
// last send, which the service never answers.
enum class QuitPath { aTerminationSignal, theXServerEnds };

std::string toString(QuitPath path) { return path == QuitPath::aTerminationSignal ? "ATerminationSignal" : "TheXServerEnds"; }

class QuitWhileTheServiceDoesNotAnswer : public ::testing::TestWithParam<QuitPath> {
protected:
    static constexpr auto kRequestTimeout = std::chrono::seconds(60);  // what the analytics' last send would wait
    static constexpr auto kDisplayLossEnd = std::chrono::seconds(5);   // the application's end after the display's loss

    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Documents");
        ASSERT_TRUE(world.startCloud());
        relay = StoppableRelay::start(world.cloud().port());
        ASSERT_TRUE(relay);
        world.reachCloudThrough(relay->port());
        world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        ASSERT_TRUE(xServer.start(world.root(), kRealProcessTimeout));
        world.setEnvironment("DISPLAY", xServer.display());
        world.setEnvironment("QT_XCB_GL_INTEGRATION", "none");
        // The first start adds the drive; the next one has it configured, so its start-up event is the
        // drive's.
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
        ASSERT_TRUE(world.quitApplication());
        ASSERT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
        world.cloud().clearAnalyticsBatches();
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "the drive was not reconnected";
        ASSERT_TRUE(eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Connected"; }));
        ASSERT_TRUE(eventually([&] { return world.runningSyncEngine().has_value(); })) << "the sync engine was not started";
    }

    void TearDown() override
    {
        if (HasFailure())
            world.printLogsEnd(40000);
        if (relay)
            relay->resume();  // the world's own end is not held
    }

    // The ends that ran to their last step so far.
    std::size_t endsDone() const
    {
        constexpr std::string_view kEndDone = "Application end done";
        const auto logs = world.logs();
        std::size_t count = 0;
        for (auto at = logs.find(kEndDone); at != std::string::npos; at = logs.find(kEndDone, at + 1))
            ++count;
        return count;
    }

    std::size_t startupEventsSent()
    {
        std::size_t count = 0;
        for (const auto& batch : world.cloud().analyticsBatches())
            for (const auto& record : batch.body["events"])
                count += record["event"] == "startup_time";
        return count;
    }

    RealDaemonWorld world;
    std::unique_ptr<StoppableRelay> relay;
    OwnXServer xServer;
};

TEST_P(QuitWhileTheServiceDoesNotAnswer, TheApplicationItsDaemonAndTheEngineEndAtOnceAndTheUnsentEventGoesOnceAtTheNextStart)
{
    auto engine = world.runningSyncEngine();
    ASSERT_TRUE(engine);
    (void)world.runningDaemons();
    EXPECT_EQ(startupEventsSent(), 0u) << "the start-up event went out before the quit";
    const auto endsBefore = endsDone();  // the first start's quit
    relay->stop();
    const auto quitAsked = std::chrono::steady_clock::now();
    if (GetParam() == QuitPath::theXServerEnds)
        xServer.end();
    else
        ASSERT_EQ(::kill(world.applicationPid(), SIGTERM), 0);
    // Far below the send's request time-out, which the quit waited for before, and well above what a
    // sanitized quit takes on a loaded machine.
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(kRequestTimeout / 2);
    auto status = world.waitForApplicationExit(bound);
    ASSERT_TRUE(status) << "the application still ran " << bound.count() << " ms after the quit";
    const auto applicationEnded =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quitAsked);
    std::cerr << "the application ended " << applicationEnded.count() << " ms after the quit\n";
    RecordProperty("applicationEndMilliseconds", static_cast<int>(applicationEnded.count()));
    EXPECT_EQ(*status, 0);
    if (GetParam() == QuitPath::theXServerEnds) {
        // The end after the display's loss is bounded whatever it meets (its watchdog ends the process 4 s
        // after the loss); its own steps, the analytics' last send among them, come within that bound:
        // the end ran to its last step.
        EXPECT_LT(applicationEnded, kDisplayLossEnd);
        EXPECT_EQ(endsDone(), endsBefore + 1) << "the end was cut short by its bound";
    }
    EXPECT_TRUE(world.everyDaemonEnded(bound)) << "a daemon outlived the application";
    EXPECT_TRUE(eventually([&] { return !engine->isAlive() || SeenProcess::statField(engine->pid, 3) == "Z"; }, bound))
        << "the sync engine outlived the application";
    EXPECT_LT(std::chrono::steady_clock::now() - quitAsked, kRequestTimeout / 2);
    EXPECT_TRUE(mountPointsBelow(world.root()).empty()) << "a mount was left behind";
    EXPECT_NE(world.logs().find("Stopping analytics - sending cut off"), std::string::npos);
    ASSERT_FALSE(HasFailure());

    // What the service held unanswered is lost with it; the next start finds it answering again.
    relay->dropHeldConnections();
    relay->resume();
    EXPECT_EQ(startupEventsSent(), 0u);
    world.setEnvironment("DISPLAY", "");
    ASSERT_TRUE(world.startApplication());
    ASSERT_TRUE(world.waitForMountedDaemon(kLabel)) << "the drive was not reconnected at the next start";
    auto quit = world.quitApplication();
    ASSERT_TRUE(quit);
    EXPECT_EQ(*quit, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
    // The kept event and this start's own, each once.
    EXPECT_EQ(startupEventsSent(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Paths, QuitWhileTheServiceDoesNotAnswer,
                         ::testing::Values(QuitPath::aTerminationSignal, QuitPath::theXServerEnds),
                         [](const ::testing::TestParamInfo<QuitPath>& info) { return toString(info.param); });

}  // namespace
