// A child's watcher thread ends with the process object: released by its owner after the end, the object
// leaves no thread behind; released while the child still runs, the watcher keeps it until the end and
// the handler still runs once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "Components/DriveOperationCoordinators/DaemonProcess.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// The watcher threads of this process (other threads, such as idle queue workers, come and go).
size_t threadsOfThisProcess()
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == DaemonProcess::kWatcherThreadName ? 1 : 0;
    }
    return count;
}

}  // namespace

TEST(DaemonProcess, ReleasedAfterItsEndLeavesNoWatcherThreadAndAnEarlyReleaseStillReportsTheEnd)
{
    SelfOwnedThread::joinEndedThreads();
    const size_t before = threadsOfThisProcess();
    // Released by the owner once ended: the release joins the watcher, so no thread is left at that point.
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> handled{0};
        auto process = DaemonProcess::launch("/bin/true", {}, [&](const ProcessTermination&) { ++handled; });
        ASSERT_TRUE(process);
        auto end = (*process)->waitForExit(10s);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exitStatus, std::optional<int>(0));
        ASSERT_TRUE(waitFor([&] { return handled.load() == 1; }, 10s));
        // The watcher lets go of the object just after the handler: the owner's release is the last one.
        ASSERT_TRUE(waitFor([&] { return process->use_count() == 1; }, 10s));
        process->reset();
        EXPECT_EQ(threadsOfThisProcess(), before) << "round " << round;
    }

    // Released while running: the watcher holds the object, reports the end once, and its thread is
    // joined by the next start or by the program's exit.
    std::atomic<int> handled{0};
    {
        auto process = DaemonProcess::launch("/bin/sh", {"-c", "sleep 0.2"}, [&](const ProcessTermination& end) {
            if (end.exitStatus == std::optional<int>(0))
                ++handled;
        });
        ASSERT_TRUE(process);
    }
    ASSERT_TRUE(waitFor([&] { return handled.load() == 1; }, 10s));
    ASSERT_TRUE(waitFor(
        [&] {
            SelfOwnedThread::joinEndedThreads();
            return threadsOfThisProcess() == before;
        },
        10s));
    EXPECT_EQ(handled.load(), 1);
}
