// The debouncer and the per-path task scheduler: replacement within the debounce delay, the queue rules
// while paused and running, missing locks, and that a pause and resume never runs the task in flight
// twice nor loses the task queued behind it.
#include <gtest/gtest.h>

#include "Locking/FileLockTaskDebouncer.h"
#include "Locking/FileLockTaskScheduler.h"
#include "LockingTestSupport.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace locking::test {
namespace {

using Op = FakeLockExecutor::Op;
using Reason = FileLockTaskCancellationReason;
using TaskResults = ResultRecorder<FileLockingResult<void>>;

// Success must be tested first, because calling error() on a result that holds a value is
// undefined. Success maps to nullopt, so comparing it with a Reason simply fails the expectation.
std::optional<Reason> cancelReason(const FileLockingResult<void>& result)
{
    return result ? std::nullopt : result.error().cancellationReason();
}

// Holds tasks until the test releases them: the scheduler's queue rules without any timing.
class ManualDebouncer : public FileLockTaskDebouncing {
public:
    // Keeps each task together with its handler in arrival order. Tasks of one path do not replace
    // each other here, so whatever the scheduler hands over comes back out.
    void debounce(FileLockTask task, Handler handler) override { m_held.emplace_back(std::move(task), std::move(handler)); }
    bool isScheduled(const std::string&, const FileLockTaskKind&) const override { return false; }
    void releaseAll()
    {
        // The list is moved out before any handler runs. A handler that debounces another task
        // then appends to the emptied member and not to the vector being walked, which could
        // reallocate under the loop.
        auto held = std::move(m_held);
        m_held.clear();
        for (auto& [task, handler] : held)
            handler(std::move(task));
    }

private:
    std::vector<std::pair<FileLockTask, Handler>> m_held;
};

// The scheduler starts paused, so a test that wants requests sent must call resume() first. Most
// tests call enqueue() directly, which bypasses the debouncer; the executor answers within the
// call unless it is set to hold, so no test here waits.
class FileLockTaskSchedulerTest : public ::testing::Test {
protected:
    // The recorder's callback becomes the task's completion, so count() tells how often that task
    // was answered: 0 while it waits or is in flight, 1 once it has ended.
    FileLockTask task(const std::string& path, FileLockTaskKind kind, TaskResults& results)
    {
        return FileLockTask::make(path, std::move(kind), results.callback());
    }
    // The lock's 360 s start at the manual clock's present time, so it ages only through
    // clock.advance().
    void storeOwnLock(const std::string& path, const std::string& token = "token-0")
    {
        storage->storeLockStatus(FileLockStatus::locked(FileLock(path, token, 360s, clock.now())), path,
                                 FileLocksStoragePolicy::accept());
    }

    // Members are initialized in the order they are declared: the storage takes the clock's
    // provider and the scheduler takes everything above it, so this order has to stay.
    ManualClock clock;
    std::shared_ptr<FakeLockExecutor> executor = std::make_shared<FakeLockExecutor>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<FileLocksStorage> storage = FileLocksStorage::create(nullptr, clock.provider());
    std::shared_ptr<ManualDebouncer> debouncer = std::make_shared<ManualDebouncer>();
    // With a retry limit of 0, each executed task makes one executor call, and the request counts
    // below can be read as task counts.
    std::shared_ptr<FileLockTaskScheduler> scheduler =
        FileLockTaskScheduler::create(FileLocksRequester::create(0, executor), storage, debouncer, nullptr, logger);
};

TEST_F(FileLockTaskSchedulerTest, PausedQueueCancelsOppositeTaskAndRejectsSameKind)
{
    TaskResults lock, unlock, secondUnlock;
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::lock(), lock));
    EXPECT_TRUE(logger->contains("Locking scheduler is not running - enqueuing operation"));
    // The path differs from the queued one only in letter case and still meets the same queue. As
    // nothing is in flight, the waiting lock is completed with invalid and the unlock takes its
    // place.
    scheduler->enqueue(task("/P.TXT", FileLockTaskKind::unlock(), unlock));
    ASSERT_EQ(lock.count(), 1u);
    EXPECT_EQ(cancelReason(lock.results()[0]), Reason::invalid);
    auto opposite = logger->find("Opposite task is already pending - cancelling previous task");
    ASSERT_EQ(opposite.size(), 1u);
    EXPECT_EQ(opposite[0].parameters["kind"], "lock");

    // For the same kind the rule is reversed: the newcomer is refused and the task already waiting
    // keeps its place.
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::unlock(), secondUnlock));
    EXPECT_EQ(cancelReason(secondUnlock.results().at(0)), Reason::alreadyScheduled);

    // The queue holds only the unlock; with no own lock it ends in missingLock.
    scheduler->resume();
    // The own lock is looked up in the storage before a request is made, so an unlock without one
    // ends inside resume() and never reaches the executor.
    EXPECT_EQ(executor->calls().size(), 0u);
    ASSERT_EQ(unlock.count(), 1u);
    EXPECT_TRUE(unlock.results()[0].error().isMissingLock());
    EXPECT_TRUE(logger->contains("Unlocking failed - lock is missing"));
}

TEST_F(FileLockTaskSchedulerTest, RunningQueueAppendsAndRunsOneTaskPerPathAtATime)
{
    // Holding back the answers keeps the first lock in flight, so the following tasks have
    // something to queue behind.
    executor->setHolding(true);
    scheduler->resume();
    TaskResults lock, unlock, relock, extraLock;
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::lock(), lock));
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::unlock(), unlock));
    // While running, opposite kinds are appended and cancel nothing. This second lock is accepted
    // although a lock is in flight, because the unlock stands between them.
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::lock(), relock));
    // This one would directly follow a waiting lock, so it is refused at once. The accepted order
    // is lock, unlock, lock.
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::lock(), extraLock));
    EXPECT_EQ(cancelReason(extraLock.results().at(0)), Reason::alreadyScheduled);
    // Three tasks were accepted for the path, but only the first has sent its request.
    EXPECT_EQ(executor->count(Op::lock), 1u);

    // Each answer finishes one task and starts the next.
    executor->releaseHeld();
    EXPECT_TRUE(lock.results().at(0).has_value());
    // The unlock request could only go out because the finished lock was stored before the next
    // task started; otherwise the unlock would have ended in missingLock.
    EXPECT_EQ(executor->count(Op::unlock), 1u);
    executor->releaseHeld();
    EXPECT_TRUE(unlock.results().at(0).has_value());
    // The relock's answer is still held here, so the storage shows the state the unlock left
    // behind.
    EXPECT_FALSE(storage->lockStatus("/p.txt", false).has_value());
    executor->releaseHeld();
    EXPECT_TRUE(relock.results().at(0).has_value());
    // These are the first lock and the relock; the refused fourth task never became a request.
    EXPECT_EQ(executor->count(Op::lock), 2u);
    EXPECT_TRUE(logger->contains("Executing next task"));
    EXPECT_TRUE(logger->contains("No tasks enqueued after current task"));
}

TEST_F(FileLockTaskSchedulerTest, PauseAndResumeNeverRestartTheTaskInFlight)
{
    executor->setHolding(true);
    scheduler->resume();
    TaskResults lock, unlock;
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::lock(), lock));
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::unlock(), unlock));
    // The lock is in flight and the unlock waits behind it. The resume that follows starts queue
    // heads, so it has to tell a head that is already running from one that is not.
    scheduler->pause();
    scheduler->resume();
    EXPECT_EQ(executor->count(Op::lock), 1u);

    executor->releaseHeld();  // the lock's answer starts the queued unlock
    ASSERT_EQ(lock.count(), 1u);
    // A count of 0 here would mean that the pause had dropped the waiting unlock.
    EXPECT_EQ(executor->count(Op::unlock), 1u);
    executor->releaseHeld();
    ASSERT_EQ(unlock.count(), 1u);
    EXPECT_TRUE(unlock.results()[0].has_value());
    // Counted again at the end, since a restart of the lock could also come later, when the queue
    // moves on.
    EXPECT_EQ(executor->count(Op::lock), 1u);
}

TEST_F(FileLockTaskSchedulerTest, OppositeTaskWhilePausedDoesNotCancelTheTaskInFlight)
{
    executor->setHolding(true);
    scheduler->resume();
    TaskResults lock, unlock;
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::lock(), lock));
    scheduler->pause();
    // With the scheduler paused, an opposite task would cancel a waiting lock. This lock's request
    // is already out, so the unlock queues behind it and the lock is not completed yet.
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::unlock(), unlock));
    EXPECT_EQ(lock.count(), 0u);

    // The first release answers the lock, which sends the unlock; a second release is needed to
    // answer that one.
    executor->releaseHeld();
    EXPECT_TRUE(lock.results().at(0).has_value());
    // A successor still starts when its predecessor finishes, even while paused.
    executor->releaseHeld();
    EXPECT_TRUE(unlock.results().at(0).has_value());
    EXPECT_EQ(executor->count(Op::unlock), 1u);
}

TEST_F(FileLockTaskSchedulerTest, ResumeStartsOneHeadPerPath)
{
    executor->setHolding(true);
    // One recorder serves all three tasks, because only the requests are checked here.
    TaskResults results;
    scheduler->enqueue(task("/a.txt", FileLockTaskKind::lock(), results));
    scheduler->enqueue(task("/b.txt", FileLockTaskKind::lock(), results));
    scheduler->enqueue(task("/b.txt", FileLockTaskKind::renew("token-9"), results));
    EXPECT_EQ(executor->calls().size(), 0u);
    scheduler->resume();
    // Three tasks on two paths give two requests: the lock of each path goes out, while the
    // renewal waits for its predecessor on /b.txt.
    EXPECT_EQ(executor->count(Op::lock), 2u);
    EXPECT_EQ(executor->count(Op::renew), 0u);
}

TEST_F(FileLockTaskSchedulerTest, RenewalNeedsTheSameOwnToken)
{
    scheduler->resume();
    storeOwnLock("/p.txt", "token-1");
    TaskResults wrongToken, rightToken, remote;
    // The stored lock carries token-1, so a renewal for token-2 is treated as having no lock and
    // sends nothing.
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::renew("token-2"), wrongToken));
    EXPECT_TRUE(wrongToken.results().at(0).error().isMissingLock());
    EXPECT_TRUE(logger->contains("Renewing failed - lock is missing"));

    // After 300 of 360 s the lock has 60 s left, which puts it inside the 90 s window queried
    // below. Only a lock stored anew, with its full 360 s, leaves expiringLocks(90s) empty.
    clock.advance(300s);
    scheduler->enqueue(task("/P.txt", FileLockTaskKind::renew("token-1"), rightToken));
    EXPECT_TRUE(rightToken.results().at(0).has_value());
    EXPECT_TRUE(storage->expiringLocks(90s).empty());  // stored anew

    // Another user's lock does not satisfy a renewal, whatever token the task names.
    storage->storeLockStatus(FileLockStatus::locked(FileLock("/q.txt", ann(), std::nullopt)), "/q.txt",
                             FileLocksStoragePolicy::accept());
    scheduler->enqueue(task("/q.txt", FileLockTaskKind::renew("token-1"), remote));
    EXPECT_TRUE(remote.results().at(0).error().isMissingLock());
    // Of the three renewals, only the one with the matching token reached the executor.
    EXPECT_EQ(executor->count(Op::renew), 1u);
}

TEST_F(FileLockTaskSchedulerTest, SecondRenewalWhileOneIsQueuedIsRejected)
{
    executor->setHolding(true);
    scheduler->resume();
    storeOwnLock("/p.txt", "token-1");
    TaskResults first, second;
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::renew("token-1"), first));
    // The tokens differ, yet the second renewal is refused as a duplicate: the kind alone counts
    // here. The reason is alreadyScheduled and not missingLock, so the queue rule applies before
    // the token is compared with the stored lock.
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::renew("token-other"), second));
    EXPECT_EQ(cancelReason(second.results().at(0)), Reason::alreadyScheduled);
}

TEST_F(FileLockTaskSchedulerTest, UnlockOfAnExpiredOwnLockIsMissingAndTheNextTaskStarts)
{
    scheduler->resume();
    storeOwnLock("/p.txt");
    // One second past the lock's 360 s, so the storage no longer counts it as valid.
    clock.advance(361s);
    TaskResults unlock, lock;
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::unlock(), unlock));
    EXPECT_TRUE(unlock.results().at(0).error().isMissingLock());
    EXPECT_EQ(executor->count(Op::unlock), 0u);
    // An unlock that ends without a request must still leave the queue; if it stayed at the head,
    // this lock would wait behind it for good.
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::lock(), lock));
    EXPECT_TRUE(lock.results().at(0).has_value());
    EXPECT_EQ(executor->count(Op::lock), 1u);
}

TEST_F(FileLockTaskSchedulerTest, FailedRequestFailsTheTaskAndTouchesNoStorage)
{
    scheduler->resume();
    executor->script(Op::lock, {std::unexpected(FileLockingRequestError::locked(FileLock("/p.txt", ann(), std::nullopt))), 423});
    TaskResults lock;
    scheduler->enqueue(task("/p.txt", FileLockTaskKind::lock(), lock));
    // The local copy keeps the results alive for the checks below, since a pointer taken from a
    // temporary list could dangle after its statement.
    auto results = lock.results();
    const auto* failed = results.at(0).error().requestError();
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->lockedBy(), nullptr);
    // Passing true skips the validity check, so even an outdated entry would be found. The other
    // user's lock named in the failure is not cached either.
    EXPECT_FALSE(storage->lockStatus("/p.txt", true).has_value());
}

TEST_F(FileLockTaskSchedulerTest, ScheduledTasksGoThroughTheDebouncer)
{
    scheduler->resume();
    TaskResults lock;
    // Unlike enqueue(), the schedule calls hand the task to the debouncer, so the running
    // scheduler sends nothing until the task is released.
    scheduler->scheduleLock("/p.txt", lock.callback());
    EXPECT_EQ(executor->calls().size(), 0u);
    debouncer->releaseAll();
    EXPECT_TRUE(lock.results().at(0).has_value());

    // Released after the scheduler is gone: dropped without a completion.
    TaskResults orphan;
    scheduler->scheduleUnlock("/p.txt", orphan.callback());
    // The fixture still owns the debouncer, so the held unlock outlives the scheduler. If the held
    // handler kept the scheduler alive, the unlock would run and the recorder would count 1.
    scheduler.reset();
    debouncer->releaseAll();
    EXPECT_EQ(orphan.count(), 0u);
}

// The real debouncer: a long delay keeps tasks held for the whole test; a short one releases them.
TEST(FileLockTaskDebouncer, NewerTaskOfThePathReplacesTheHeldOne)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.debounce");
    // With an hour's delay no timer fires during the test, so what is held can be checked without
    // racing a release.
    auto debouncer = FileLockTaskDebouncer::create(queue, 3600s);
    TaskResults lock, unlock;
    std::atomic<int> released{0};
    auto handler = [&](FileLockTask) { ++released; };
    debouncer->debounce(FileLockTask::make("/Docs/a.txt", FileLockTaskKind::lock(), lock.callback()), handler);
    EXPECT_TRUE(debouncer->isScheduled("/docs/A.TXT", FileLockTaskKind::lock()));
    EXPECT_FALSE(debouncer->isScheduled("/docs/a.txt", FileLockTaskKind::unlock()));

    // The same path in other letter case replaces the held lock, whose completion comes with
    // debounced before this call returns. A replaced task is answered directly and is not passed
    // to the handler, hence the 0 releases below.
    debouncer->debounce(FileLockTask::make("/DOCS/a.txt", FileLockTaskKind::unlock(), unlock.callback()), handler);
    ASSERT_EQ(lock.count(), 1u);
    EXPECT_EQ(cancelReason(lock.results()[0]), Reason::debounced);
    EXPECT_FALSE(debouncer->isScheduled("/docs/a.txt", FileLockTaskKind::lock()));
    EXPECT_TRUE(debouncer->isScheduled("/docs/a.txt", FileLockTaskKind::unlock()));
    EXPECT_EQ(released.load(), 0);
}

TEST(FileLockTaskDebouncer, ReleasesOnlyTheLatestTaskAfterTheDelay)
{
    // On a concurrent queue the releases for /a and /b may run at the same time, so nothing below
    // depends on their order.
    auto queue = DispatchQueue::createConcurrent("com.orvane.test.debounce");
    auto debouncer = FileLockTaskDebouncer::create(queue, 0.005s);
    ResultRecorder<std::string> released;
    auto handler = [&](FileLockTask task) { released.callback()(task.kind.name()); };
    TaskResults results;
    debouncer->debounce(FileLockTask::make("/a", FileLockTaskKind::lock(), results.callback()), handler);
    debouncer->debounce(FileLockTask::make("/a", FileLockTaskKind::unlock(), results.callback()), handler);
    debouncer->debounce(FileLockTask::make("/b", FileLockTaskKind::lock(), results.callback()), handler);
    // Two releases are due: the unlock that replaced the lock of /a, and the lock of /b.
    ASSERT_TRUE(released.waitForCount(2));
    // Polled instead of checked once, so the test does not depend on whether the entry disappears
    // before or after the handler is heard.
    EXPECT_TRUE(waitUntil([&] { return !debouncer->isScheduled("/b", FileLockTaskKind::lock()); }));
    auto names = released.results();
    // Sorting removes the order in which the two paths happened to be released.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lock", "unlock"}));
    // All three tasks share this recorder. The handler only notes names and completes nothing, so
    // the two released tasks add no result.
    EXPECT_EQ(results.count(), 1u);  // only the replaced lock heard back
}

}  // namespace
}  // namespace locking::test
