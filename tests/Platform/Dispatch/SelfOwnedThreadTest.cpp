// The thread that keeps its owner alive: the owner's release joins it, also when the release happens on
// the thread itself (the thread is handed over and joined by the next start or by the exit, also when it
// is handed over while the exit joins others), and a stopper never joins the thread it runs on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <memory>

#include "Platform/Dispatch/SelfOwnedThread.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

// An owner whose thread holds it until the work is done, and which records its own destruction.
struct Owner {
    explicit Owner(std::atomic<int>& destroyed) : destroyed(destroyed) {}
    ~Owner() { ++destroyed; }
    std::atomic<int>& destroyed;
    std::atomic<bool> release{false};
    SelfOwnedThread thread;
};

constexpr const char* kExitChildVariable = "ORVANE_SELF_OWNED_THREAD_EXIT_CHILD";

std::atomic<bool> firstHandedOver{false};

// An owner served by its thread and nothing else.
struct ThreadOnly {
    SelfOwnedThread thread;
};

// Starts a thread that releases its owner (the last reference) after the pause, so that the owner's
// destructor hands the thread over then; `after` runs on the thread once that is done.
void releaseItselfAfter(std::chrono::milliseconds pause, std::function<void()> after = {})
{
    auto owner = std::make_shared<ThreadOnly>();
    owner->thread.start([owner, pause, after = std::move(after)]() mutable {
        std::this_thread::sleep_for(pause);
        while (owner.use_count() > 1)  // the starter lets go of its reference first
            std::this_thread::yield();
        owner.reset();
        if (after)
            after();
    });
}

}  // namespace

TEST(SelfOwnedThread, TheOwnersReleaseJoinsOnAnyThread)
{
    std::atomic<int> destroyed{0};
    std::atomic<bool> stopperJoined{true};
    {
        // Released by the thread itself: the destructor runs on it and hands it over.
        auto owner = std::make_shared<Owner>(destroyed);
        owner->thread.start([owner, &stopperJoined]() mutable {
            while (!owner->release)
                std::this_thread::yield();
            stopperJoined = owner->thread.joinUnlessCurrent();  // on the thread itself: refused
            owner.reset();
        });
        owner->release = true;
    }
    ASSERT_TRUE(waitFor([&] { return destroyed == 1; }));
    EXPECT_FALSE(stopperJoined);
    SelfOwnedThread::joinEndedThreads();

    // Released by another thread after the work: joined at once.
    auto owner = std::make_shared<Owner>(destroyed);
    std::atomic<bool> worked{false};
    owner->thread.start([&worked] { worked = true; });
    EXPECT_TRUE(owner->thread.joinUnlessCurrent());
    EXPECT_TRUE(worked);
    EXPECT_TRUE(owner->thread.joinUnlessCurrent());  // nothing left to join
    owner.reset();
    EXPECT_EQ(destroyed, 2);
}

// Run as a child process by the next test: a thread hands itself over while the program's exit joins
// another one.
TEST(SelfOwnedThreadExitChild, HandsAThreadOverWhileTheExitJoins)
{
    if (!std::getenv(kExitChildVariable))
        GTEST_SKIP() << "runs only as the child of ThreadsHandedOverDuringTheExitAreJoined";
    // Started first (a start joins the threads handed over before it), it hands itself over while the
    // exit's join waits for the next one.
    releaseItselfAfter(std::chrono::milliseconds(500));
    // Handed over before the test ends; its end is what the exit's join waits for.
    releaseItselfAfter(std::chrono::milliseconds(0), [] {
        firstHandedOver = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    });
    ASSERT_TRUE(waitFor([] { return firstHandedOver.load(); }, std::chrono::seconds(10)));
}

TEST(SelfOwnedThread, ThreadsHandedOverDuringTheExitAreJoined)
{
    TemporaryFolder folder;
    ChildProcess child;
    const auto report = folder.path() / "child.out";
    ASSERT_TRUE(startThisTestProgram(child, "SelfOwnedThreadExitChild.HandsAThreadOverWhileTheExitJoins",
                                     environmentWith({std::string(kExitChildVariable) + "=1"}), report));
    EXPECT_EQ(child.waitForExit(std::chrono::seconds(60)), 0) << std::ifstream(report).rdbuf();
}
