// The program started again while the application runs with its drive mounted (the real daemon, a real
// mount, the stand-in sync engine), on an X display without a tray host (the test's own; without one the
// test skips): as from its menu entry or a
// terminal, and as the login item starts it. The second start ends with success and touches nothing of
// the running one: the same mount, daemon, sync engine and endpoints, the tool still answered; the running
// application shows its main window again (the user had closed it), except for the login item's start.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/WindowManagerClose.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr const char* kWindowName = "^Orvane Desktop App$";
constexpr const char* kLaunchedLine = "Application Started";

enum class SecondStart { fromTheMenuEntry, byTheLoginItem };

std::string toString(SecondStart start)
{
    return start == SecondStart::fromTheMenuEntry ? "FromTheMenuEntry" : "ByTheLoginItem";
}

void PrintTo(SecondStart start, std::ostream* stream) { *stream << toString(start); }

class SecondStartEndToEnd : public ::testing::TestWithParam<SecondStart> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        world.addDisplayWithoutOpenGL();
        fs::create_directories(world.cloudFolder() / "Documents");
        std::ofstream(world.cloudFolder() / "Documents" / "Notes.txt") << "notes";
        ASSERT_TRUE(world.startCloud());
        world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        ASSERT_TRUE(world.startWithMountedDrive(kLabel));
        ASSERT_TRUE(eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Connected"; }))
            << world.listedDrive(kLabel);
        ASSERT_TRUE(eventually([&] { return syncEngine().has_value(); })) << "the sync engine was not started";
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cerr << "--- second start ---\n" << readAll(world.root() / "second.txt") << "\n";
            world.printLogsEnd(40000);
        }
        // A second application that should never have run: its daemons and engine go with the world's.
        for (auto pid : childrenOf(second.pid()))
            ::kill(pid, SIGKILL);
        second.killGroup();
    }

    std::optional<SeenProcess> syncEngine() const { return world.runningSyncEngine(); }

    std::vector<std::string> shownWindows() const { return xdotool({"search", "--onlyvisible", "--name", kWindowName}); }

    static std::vector<pid_t> childrenOf(pid_t parent)
    {
        std::vector<pid_t> children;
        if (parent <= 0)
            return children;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            auto name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            pid_t pid = std::stoi(name);
            if (SeenProcess::statField(pid, 4) == std::to_string(parent))
                children.push_back(pid);
        }
        return children;
    }

    RealDaemonWorld world;
    ChildProcess second;
};

TEST_P(SecondStartEndToEnd, EndsAtOnceLeavingTheRunningApplicationAsItIsAndShowsItsWindow)
{
    // Without a tray host the main window opens at start; the user closes it as with the window
    // manager's button, and the application runs on.
    std::vector<std::string> windows;
    ASSERT_TRUE(eventually([&] { return !(windows = shownWindows()).empty(); })) << "the main window did not open";
    ASSERT_TRUE(closeAsWindowManager(std::getenv("DISPLAY"), windows.front()));
    ASSERT_TRUE(eventually([&] { return shownWindows().empty(); })) << "the main window did not close";

    auto daemons = world.runningDaemons();
    ASSERT_EQ(daemons.size(), 1u);
    auto engine = syncEngine();
    ASSERT_TRUE(engine);
    auto ports = readAll(world.supportFolder() / "ipcPorts.json");
    ASSERT_FALSE(ports.empty());
    ASSERT_EQ(occurrences(world.logs(), kLaunchedLine), 1u);

    // The same program with the same environment, as the desktop starts it.
    std::vector<std::string> arguments;
    if (GetParam() == SecondStart::byTheLoginItem)
        arguments.push_back("--login-item");
    ASSERT_TRUE(second.start(ORVANE_CONNECT_PATH, arguments, world.environment(), world.root() / "second.txt"));
    auto status = second.waitForExit(kProcessTimeout);
    ASSERT_TRUE(status) << "the second start did not end: it runs a second application";
    EXPECT_EQ(*status, 0);

    // The reply that let the second start end came after the running application handled it (and showed
    // its window, when it was to): what it did is there to read once it logged the start.
    EXPECT_TRUE(eventually([&] { return world.logs().find("Application started again") != std::string::npos; }))
        << "the running application did not hear of it";
    if (GetParam() == SecondStart::fromTheMenuEntry)
        EXPECT_TRUE(eventually([&] { return !shownWindows().empty(); })) << "the running application did not show its window";
    else
        EXPECT_TRUE(shownWindows().empty()) << "the login item's start showed the window";

    // Nothing of the running application was touched.
    EXPECT_EQ(occurrences(world.logs(), kLaunchedLine), 1u) << "a second application launched";
    auto now = world.runningDaemons();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now.front().pid, daemons.front().pid);
    EXPECT_TRUE(daemons.front().isAlive()) << "the drive's daemon was replaced";
    EXPECT_TRUE(engine->isAlive()) << "the sync engine was ended";
    EXPECT_EQ(syncEngine().value_or(SeenProcess{}).pid, engine->pid);
    EXPECT_EQ(readAll(world.supportFolder() / "ipcPorts.json"), ports) << "the endpoints changed";
    EXPECT_TRUE(world.isMounted(kLabel)) << "the drive was unmounted";
    EXPECT_EQ(readAll(world.mountPoint(kLabel) / "Documents" / "Notes.txt"), "notes");
    auto listed = world.runTool({"drives", "list"});
    EXPECT_EQ(listed.status, 0) << listed.output;
    EXPECT_EQ(world.listedDrive(kLabel).value("status", ""), "Connected");
    EXPECT_EQ(world.logs().find("Will unmount drive"), std::string::npos) << "a drive was unmounted";

    auto quit = world.quitApplication();
    ASSERT_TRUE(quit) << "the application did not end on SIGTERM";
    EXPECT_EQ(*quit, 0);
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondStartEndToEnd,
                         ::testing::Values(SecondStart::fromTheMenuEntry, SecondStart::byTheLoginItem),
                         [](const ::testing::TestParamInfo<SecondStart>& info) { return toString(info.param); });

}  // namespace
