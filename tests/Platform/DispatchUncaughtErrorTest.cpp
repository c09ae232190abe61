// A work item that throws, on every kind of queue, timer, group and operation queue: the error is
// reported with the label of the queue that ran it and the queue goes on with its next item.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/OperationQueue.h"

using namespace std::chrono_literals;

namespace {

class UncaughtErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        DispatchQueue::setUncaughtErrorHandler([this](const std::string& label, const std::string& what) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(label + ": " + what);
        });
    }
    void TearDown() override { DispatchQueue::setUncaughtErrorHandler(nullptr); }
    std::vector<std::string> reports()
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }
    bool waitFor(const std::function<bool()>& predicate)
    {
        return MainQueue::runUntil(predicate, 10s);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_reports;
};

TEST_F(UncaughtErrors, EveryQueueKindReportsTheLabelAndGoesOn)
{
    struct Case {
        DispatchQueuePtr queue;
        bool delayed;
    };
    std::vector<Case> cases{
        {DispatchQueue::createSerial("com.orvane.test.throwing.serial"), false},
        {DispatchQueue::createConcurrent("com.orvane.test.throwing.concurrent", 2), false},
        {DispatchQueue::createSerial("com.orvane.test.throwing.after"), true},
        {DispatchQueue::main(), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.queue->label());
        std::atomic<bool> next{false};
        auto thrower = [] { throw std::runtime_error("invalid UTF-8 byte"); };
        if (c.delayed)
            c.queue->after(1ms, thrower);
        else
            c.queue->async(thrower);
        c.queue->async([&] { next = true; });  // queued behind the throwing one
        ASSERT_TRUE(waitFor([&] { return next.load() && !reports().empty(); }));
        EXPECT_EQ(reports().back(), c.queue->label() + ": invalid UTF-8 byte");
        {
            std::lock_guard lock(m_mutex);
            m_reports.clear();
        }
    }
}

TEST_F(UncaughtErrors, SyncHandsTheErrorToTheCaller)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.throwing.sync");
    queue->async([] { std::this_thread::sleep_for(1ms); });  // busy: the sync item goes through the queue
    EXPECT_THROW(queue->sync([] { throw std::logic_error("bad"); }), std::logic_error);
    std::atomic<bool> ran{false};
    queue->sync([&] { ran = true; });
    EXPECT_TRUE(ran.load());
}

TEST_F(UncaughtErrors, GroupsTimersWorkItemsAndOperationQueuesFinishDespiteTheError)
{
    auto queue = DispatchQueue::createConcurrent("com.orvane.test.throwing.group");
    auto group = DispatchGroup::create();
    group->async(queue, [] { throw std::runtime_error("group"); });
    EXPECT_TRUE(group->wait(10s));  // left even though the task threw

    auto item = DispatchWorkItem::create([] { throw std::runtime_error("item"); });
    queue->async(item);
    EXPECT_TRUE(item->wait(10s));

    std::atomic<int> fired{0};
    auto timerQueue = DispatchQueue::createSerial("com.orvane.test.throwing.timer");
    auto timer = DispatchTimer::create(timerQueue, 1ms, DispatchTimer::Repeat::repeating, [&] {
        ++fired;
        throw std::runtime_error("timer");
    });
    timer->resume();
    ASSERT_TRUE(waitFor([&] { return fired.load() >= 2; }));  // the timer keeps firing
    timer->cancel();  // returns: the throwing handler was marked finished

    OperationQueue operations("com.orvane.test.throwing.operations");
    operations.addOperation([] { throw std::runtime_error("operation"); });
    std::atomic<bool> after{false};
    operations.addOperation([&] { after = true; });
    operations.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(after.load());

    auto all = reports();
    for (const char* expected : {"com.orvane.test.throwing.group: group", "com.orvane.test.throwing.group: item",
                                 "com.orvane.test.throwing.timer: timer",
                                 "com.orvane.test.throwing.operations: operation"})
        EXPECT_NE(std::find(all.begin(), all.end(), expected), all.end()) << expected;
}

}  // namespace

// runIfIdle runs the task on the caller's thread as the idle queue's own task, reporting what it throws as a
// queued task's; a queue that is busy, or holds work not started, or is the main queue, runs nothing.
TEST_F(UncaughtErrors, RunIfIdleRunsOnTheCallerOnlyWhenTheQueueIsIdle)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.runIfIdle");
    const auto caller = std::this_thread::get_id();
    bool ranHere = false;
    EXPECT_TRUE(queue->runIfIdle([&] { ranHere = queue->isCurrent() && std::this_thread::get_id() == caller; }));
    EXPECT_TRUE(ranHere);
    EXPECT_TRUE(queue->runIfIdle([] { throw std::runtime_error("idle throw"); }));
    EXPECT_EQ(reports(), (std::vector<std::string>{"com.orvane.test.runIfIdle: idle throw"}));

    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    queue->async([&] {
        started = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    queue->async([] {});  // waits behind the running task
    ASSERT_TRUE(waitFor([&] { return started.load(); }));
    bool ranBusy = false;
    EXPECT_FALSE(queue->runIfIdle([&] { ranBusy = true; }));
    release = true;
    queue->sync([] {});
    EXPECT_FALSE(ranBusy);
    EXPECT_FALSE(DispatchQueue::main()->runIfIdle([&] { ranBusy = true; }));
    EXPECT_FALSE(ranBusy);
}
