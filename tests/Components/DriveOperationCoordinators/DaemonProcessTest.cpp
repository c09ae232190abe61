// The child-process handle with real children (/bin/sh): stop() returns only once the child has ended
// and its termination handler has finished on the watcher thread, a handler may stop its own process,
// and a handle whose last reference the watcher drops is joined without a hang.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "Components/DriveOperationCoordinators/DaemonProcess.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

TEST(DaemonProcess, StopWaitsForTheEndAndTheHandler)
{
    std::atomic<bool> handlerFinished{false};
    std::atomic<int> endSignal{0};
    auto launched = DaemonProcess::launch("/bin/sh", {"-c", "sleep 30"}, [&](const ProcessTermination& end) {
        std::this_thread::sleep_for(50ms);  // a slow handler: stop() must still wait for it
        endSignal = end.signal.value_or(0);
        handlerFinished = true;
    });
    ASSERT_TRUE(launched);
    auto process = *launched;
    ASSERT_TRUE(process->isRunning());
    process->stop(2s);
    EXPECT_TRUE(handlerFinished);
    EXPECT_EQ(endSignal, SIGTERM);
    EXPECT_FALSE(process->isRunning());
    process->stop(2s);  // a second stop finds nothing left to do
}

TEST(DaemonProcess, AHandlerMayStopItsOwnProcessAndTheWatcherMayDropTheLastReference)
{
    std::atomic<int> ended{0};
    std::shared_ptr<DaemonProcess> kept;
    {
        auto launched = DaemonProcess::launch("/bin/sh", {"-c", "sleep 30"}, [&](const ProcessTermination& end) {
            kept->stop(1s);  // on the watcher thread: only ends the child (ended already), no self-join
            kept.reset();    // the watcher now holds the last reference
            ended = end.signal.value_or(-1);
        });
        ASSERT_TRUE(launched);
        kept = *launched;
    }
    kept->signal(SIGTERM);  // from here on only the handler touches `kept`
    ASSERT_TRUE(waitFor([&] { return ended.load() != 0; }));
    EXPECT_EQ(ended, SIGTERM);
    // The next launch joins the watcher that released itself; this one ends normally.
    auto next = DaemonProcess::launch("/bin/sh", {"-c", "exit 0"}, nullptr);
    ASSERT_TRUE(next);
    auto end = (*next)->waitForExit(10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitStatus, 0);
}
