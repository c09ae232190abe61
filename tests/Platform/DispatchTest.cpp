#include <atomic>
#include <condition_variable>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Dispatch/DispatchTimerService.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/OperationQueue.h"

using namespace std::chrono_literals;

namespace {
// Raises `maximum` to `value` atomically (a plain load-then-store could lose a larger value).
void raiseTo(std::atomic<int>& maximum, int value)
{
    int seen = maximum.load();
    while (value > seen && !maximum.compare_exchange_weak(seen, value)) {
    }
}
}  // namespace

TEST(DispatchQueue, SerialQueueRunsTasksInOrderOneAtATime)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.serial");
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            int now = ++running;
            raiseTo(maxRunning, now);
            order.push_back(i);
            --running;
        });
    }
    queue->sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxRunning.load(), 1);
}

TEST(DispatchQueue, SyncFromOwnSerialQueueRunsInlineAndKnowsItsQueue)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.reentrant");
    bool inner = false;
    std::string label;
    queue->sync([&] {
        EXPECT_TRUE(queue->isCurrent());
        queue->sync([&] { inner = true; });
        label = DispatchQueue::currentLabel();
    });
    EXPECT_TRUE(inner);
    EXPECT_EQ(label, "com.orvane.test.reentrant");
    EXPECT_FALSE(queue->isCurrent());
}

TEST(DispatchQueue, ConcurrentQueueRunsInParallelAndBarrierRunsAlone)
{
    auto queue = DispatchQueue::createConcurrent("com.orvane.test.concurrent", 4);
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::atomic<bool> barrierSawOthers{false};
    DispatchSemaphore allStarted(0);
    // Each task stays until all four are running (bounded), so the count does not depend on timing.
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    for (int i = 0; i < 4; ++i) {
        queue->async([&] {
            int now = ++running;
            raiseTo(maxRunning, now);
            allStarted.signal();
            {
                std::unique_lock lock(gateMutex);
                gateOpened.notify_all();
                gateOpened.wait_for(lock, 5s, [&] { return maxRunning.load() == 4; });
            }
            --running;
        });
    }
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(allStarted.wait(5s));
    queue->syncBarrier([&] { barrierSawOthers = running.load() != 0; });
    EXPECT_EQ(maxRunning.load(), 4);
    EXPECT_FALSE(barrierSawOthers.load());
}

namespace {
// A meeting point for `count` tasks: each arrives and waits (bounded) until all have arrived. The count
// of arrivals only grows, so a task that wakes late still sees that the others came.
class Rendezvous {
public:
    explicit Rendezvous(int count) : m_count(count) {}
    // True when all arrived within the time-out.
    bool arriveAndWait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        return m_changed.wait_for(lock, timeout, [&] { return m_arrived >= m_count; });
    }

private:
    const int m_count;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
};
}  // namespace

// A concurrent queue with room gives every waiting task a thread of its own, however close together the
// tasks come and from however many threads: tasks that wait for each other all run. (A queue that
// counted a woken-but-not-yet-running worker as idle, or whose one wake-up per task could reach a thread
// that did not take the task, would leave a task behind one that waits for it.)
TEST(DispatchQueue, EveryTaskGetsAThreadWhileTheQueueHasRoomHoweverTasksArrive)
{
    struct Shape {
        const char* name;
        unsigned width;
        int tasks;      // that wait for each other
        int producers;  // threads that queue them, at the same moment
        bool warmIdle;  // a worker has just gone idle when they arrive
    };
    const Shape shapes[] = {
        {"two tasks on one idle worker", 2, 2, 1, true},
        {"four tasks on one idle worker", 4, 4, 1, true},
        {"four tasks from four threads", 4, 4, 4, true},
        {"eight tasks from eight threads, cold queue", 8, 8, 8, false},
    };
    constexpr int kRounds = 150;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        for (int round = 0; round < kRounds && std::chrono::steady_clock::now() < deadline; ++round) {
            auto queue = DispatchQueue::createConcurrent("com.orvane.test.room", shape.width);
            if (shape.warmIdle) {
                DispatchSemaphore warmed(0);
                queue->async([&] { warmed.signal(); });
                ASSERT_TRUE(warmed.wait(5s));
            }
            Rendezvous meeting(shape.tasks);
            std::atomic<int> met{0};
            DispatchSemaphore finished(0);
            auto task = [&] {
                if (meeting.arriveAndWait(3000ms))
                    ++met;
                finished.signal();
            };
            std::vector<std::thread> producers;
            std::atomic<bool> go{false};
            const int perProducer = shape.tasks / shape.producers;
            for (int p = 0; p < shape.producers; ++p)
                producers.emplace_back([&] {
                    while (!go.load())
                        std::this_thread::yield();
                    for (int i = 0; i < perProducer; ++i)
                        queue->async(task);
                });
            go = true;
            for (auto& producer : producers)
                producer.join();
            for (int i = 0; i < shape.tasks; ++i)
                ASSERT_TRUE(finished.wait(10s));
            ASSERT_EQ(met.load(), shape.tasks) << "round " << round;
        }
    }
}

namespace {
// Returns once the timer service has fired everything due within `delay` from now: it fires callbacks in
// deadline order on one thread, so a marker due after them comes after them.
void waitUntilTimerServicePasses(std::chrono::milliseconds delay)
{
    auto passed = std::make_shared<DispatchSemaphore>(0);
    DispatchTimerService::shared().schedule(std::chrono::steady_clock::now() + delay, [passed] { passed->signal(); });
    ASSERT_TRUE(passed->wait(5s));
}
}  // namespace

TEST(DispatchQueue, AfterRunsLaterAndDestroyedQueueDropsDelayedWork)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.after");
    DispatchSemaphore ran(0);
    auto start = std::chrono::steady_clock::now();
    queue->after(30ms, [&] { ran.signal(); });
    ASSERT_TRUE(ran.wait(5s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

    std::atomic<bool> lateRan{false};
    {
        auto shortLived = DispatchQueue::createSerial("com.orvane.test.gone");
        shortLived->after(20ms, [&] { lateRan = true; });
    }
    waitUntilTimerServicePasses(40ms);  // the dropped item's deadline has come and gone
    EXPECT_FALSE(lateRan.load());
}

TEST(DispatchQueue, DestructorWaitsForSubmittedWorkAndQueueMayBeReleasedFromItsOwnTask)
{
    std::atomic<int> count{0};
    {
        auto queue = DispatchQueue::createSerial("com.orvane.test.drain");
        for (int i = 0; i < 50; ++i)
            queue->async([&] { ++count; });
    }
    EXPECT_EQ(count.load(), 50);

    // The last reference released on the queue's own thread, also while the caller of async() is still
    // inside the call (repeated: the worker must win that race now and then).
    for (int round = 0; round < 200; ++round) {
        DispatchSemaphore done(0);
        auto queue = DispatchQueue::createSerial("com.orvane.test.self-release");
        auto* holder = new DispatchQueuePtr(queue);
        queue.reset();
        (*holder)->async([holder, &done] {
            delete holder;
            done.signal();
        });
        ASSERT_TRUE(done.wait(5s)) << "round " << round;
    }
}

// Queues made and released for each piece of work (a request's progress, an upload's steps), one after
// another as a busy daemon makes them: their workers run on a few threads that the queues hand on, not
// on a new thread each (thread ids are the kernel's, which it does not give again soon).
TEST(DispatchQueue, QueuesMadeForEachPieceOfWorkShareTheirThreads)
{
    constexpr int kQueues = 100;
    std::set<pid_t> threads;
    for (int index = 0; index < kQueues; ++index) {
        auto queue = index % 2 == 0 ? DispatchQueue::createSerial("com.orvane.test.per-piece")
                                    : DispatchQueue::createConcurrent("com.orvane.test.per-piece", 2);
        pid_t ran = 0;
        queue->async([&ran] { ran = gettid(); });
        queue->syncBarrier([] {});
        threads.insert(ran);
    }
    // A thread let go a moment before the next queue wants one may not be waiting yet, so a few more
    // may start; one per queue is what a thread of each queue's own would cost.
    EXPECT_LE(threads.size(), static_cast<size_t>(kQueues / 5)) << threads.size() << " threads for " << kQueues << " queues";
}

// However many threads wait between queues, there is no bound on them: tasks of many queues that wait for
// each other all run, on threads that ran other queues' work before and on new ones.
TEST(DispatchQueue, TasksOfManyQueuesThatWaitForEachOtherAllRun)
{
    constexpr int kQueues = 48;
    for (int round = 0; round < 3; ++round) {
        std::vector<DispatchQueuePtr> queues;
        Rendezvous meeting(kQueues);
        std::atomic<int> met{0};
        DispatchSemaphore finished(0);
        for (int index = 0; index < kQueues; ++index) {
            queues.push_back(DispatchQueue::createSerial("com.orvane.test.waiting-" + std::to_string(index)));
            queues.back()->async([&] {
                if (meeting.arriveAndWait(10s))
                    ++met;
                finished.signal();
            });
        }
        for (int index = 0; index < kQueues; ++index)
            ASSERT_TRUE(finished.wait(20s)) << "round " << round;
        EXPECT_EQ(met.load(), kQueues) << "round " << round;
    }
}

TEST(DispatchWorkItem, CancelledBeforeRunNeverRunsButWaitersWake)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.workitem");
    std::atomic<bool> ran{false};
    auto item = DispatchWorkItem::create([&] { ran = true; });
    item->cancel();
    queue->after(10ms, item);
    EXPECT_TRUE(item->wait(5s));
    EXPECT_FALSE(ran.load());

    auto second = DispatchWorkItem::create([&] { ran = true; });
    queue->async(second);
    EXPECT_TRUE(second->wait(5s));
    EXPECT_TRUE(ran.load());
}

TEST(DispatchGroup, NotifyRunsOnceAllLeftAndWaitTimesOut)
{
    auto group = DispatchGroup::create();
    auto queue = DispatchQueue::createConcurrent("com.orvane.test.group", 4);
    std::atomic<int> done{0};
    for (int i = 0; i < 10; ++i)
        group->async(queue, [&] { ++done; });
    DispatchSemaphore notified(0);
    std::atomic<int> seenAtNotify{-1};
    group->notify(queue, [&] {
        seenAtNotify = done.load();
        notified.signal();
    });
    ASSERT_TRUE(notified.wait(5s));
    EXPECT_EQ(seenAtNotify.load(), 10);

    group->enter();
    EXPECT_FALSE(group->wait(20ms));
    group->leave();
    EXPECT_TRUE(group->wait(1s));
}

TEST(DispatchTimer, RepeatsUntilCancelled)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.timer");
    std::atomic<int> fired{0};
    DispatchSemaphore thrice(0);
    auto timer = DispatchTimer::create(queue, 5ms, DispatchTimer::Repeat::repeating, [&] {
        if (++fired == 3)
            thrice.signal();
    });
    EXPECT_EQ(fired.load(), 0);  // created suspended
    timer->resume();
    ASSERT_TRUE(thrice.wait(5s));
    timer->cancel();
    queue->sync([] {});
    int afterCancel = fired.load();
    waitUntilTimerServicePasses(30ms);  // six periods: a live timer would have handed firings to the queue
    queue->sync([] {});
    EXPECT_EQ(fired.load(), afterCancel);
}

TEST(MainQueue, TasksRunOnlyWhenDrivenAndWakeupHandlerIsCalled)
{
    std::atomic<int> wakeups{0};
    MainQueue::setWakeupHandler([&] { ++wakeups; });
    bool ran = false;
    bool wasMainThread = false;
    DispatchQueue::main()->async([&] {
        ran = true;
        wasMainThread = MainQueue::isMainThread();
    });
    EXPECT_FALSE(ran);
    EXPECT_GE(wakeups.load(), 1);
    EXPECT_TRUE(MainQueue::runUntil([&] { return ran; }, 5s));
    EXPECT_TRUE(wasMainThread);
    MainQueue::setWakeupHandler(nullptr);

    // A background queue hands a result to the main queue.
    auto worker = DispatchQueue::createSerial("com.orvane.test.worker");
    int result = 0;
    worker->async([&] { DispatchQueue::main()->async([&] { result = 42; }); });
    EXPECT_TRUE(MainQueue::runUntil([&] { return result == 42; }, 5s));
}

TEST(OperationQueue, HonoursMaximumConcurrencyAndCancelsWaitingOperations)
{
    OperationQueue queue("com.orvane.test.operations", 2);
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 8; ++i) {
        queue.addOperation([&] {
            int now = ++running;
            raiseTo(maxRunning, now);
            std::this_thread::sleep_for(5ms);
            --running;
            ++finished;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(finished.load(), 8);
    EXPECT_EQ(maxRunning.load(), 2);

    queue.setSuspended(true);
    std::atomic<bool> ran{false};
    auto item = queue.addOperation([&] { ran = true; });
    EXPECT_EQ(queue.operationCount(), 1u);
    queue.cancelAllOperations();
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(item->isCancelled());
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(queue.operationCount(), 0u);
}
