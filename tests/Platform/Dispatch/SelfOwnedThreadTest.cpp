// The thread that keeps its owner alive: the owner's release joins it, also when the release happens on
// the thread itself (the thread is handed over and joined by the next start), and a stopper never joins
// the thread it runs on.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "Platform/Dispatch/SelfOwnedThread.h"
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
