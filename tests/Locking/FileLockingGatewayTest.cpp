// The active gateway end to end over a fake executor, a manual clock, millisecond debounce and renewal
// periods: locking while paused, debounced lock/unlock pairs, renewal and expiry, marks and queries,
// pause and resume, with the metrics and log lines each road produces.
#include <gtest/gtest.h>

#include "Locking/FileLockingGateway.h"
#include "LockingTestSupport.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace locking::test {
namespace {

using Op = FakeLockExecutor::Op;
using TaskResults = ResultRecorder<FileLockingResult<void>>;

// Two kinds of time meet here. Debounce delays and timer ticks pass in real time on queues, so
// tests wait for their effects; the age of locks follows the manual clock and moves only when a
// test advances it.
class FileLockingGatewayTest : public ::testing::Test {
protected:
    // The gateway comes back paused, so a test that expects lock requests must resume it. Without
    // sinks, both the logger and the metrics are null.
    std::shared_ptr<FileLockingGateway> makeGateway(Seconds debounceTime, bool withSinks = true)
    {
        // The 2 ms renewal period lets the gateway notice an advance of the manual clock almost at
        // once, without long sleeps in the tests.
        FileLockingGatewayConfiguration configuration(0, 0.002s, 90s, debounceTime, 0s, 10s);
        // The timer queue belongs to the fixture, so that a test can also synchronize with it.
        FileLockingEnvironment environment{clock.provider(), timerQueue, nullptr, nullptr};
        return FileLockingGateway::create(executor, configuration, listener, withSinks ? logger : nullptr,
                                          withSinks ? metrics : nullptr, environment);
    }
    // Waits for the completion before returning, so the caller may advance the clock knowing that
    // the lock is held. A failed ASSERT ends only this helper, not the test that called it.
    void lockAndWait(FileLockingGateway& gateway, const std::string& path,
                     FileLockingGateway::ExpirationHandler handler = nullptr)
    {
        TaskResults results;
        gateway.lockFile(path, std::move(handler), results.callback());
        ASSERT_TRUE(results.waitForCount(1));
        ASSERT_TRUE(results.results()[0].has_value());
    }

    ManualClock clock;
    std::shared_ptr<FakeLockExecutor> executor = std::make_shared<FakeLockExecutor>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingMetrics> metrics = std::make_shared<RecordingMetrics>();
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    DispatchQueuePtr timerQueue = DispatchQueue::createSerial("com.orvane.test.renewal");
};

TEST_F(FileLockingGatewayTest, PausedGatewayLocksOnlyAfterResume)
{
    auto gateway = makeGateway(0.002s);
    TaskResults results;
    gateway->lockFile("/Docs/a.txt", nullptr, results.callback());
    // The log line shows that the debounce has ended and the task has reached the paused
    // scheduler. Checking earlier would see it still held by the debouncer.
    ASSERT_TRUE(waitUntil([&] { return logger->contains("Locking scheduler is not running - enqueuing operation"); }));
    // Only tasks still in their debounce delay count as scheduled, so the answer is false although
    // the lock is waiting in the queue.
    EXPECT_FALSE(gateway->isFileLockScheduled("/Docs/a.txt"));
    EXPECT_EQ(results.count(), 0u);
    EXPECT_EQ(executor->calls().size(), 0u);

    gateway->resume();
    ASSERT_TRUE(results.waitForCount(1));
    EXPECT_TRUE(results.results()[0].has_value());
    EXPECT_EQ(metrics->count("start lock /Docs/a.txt"), 1u);
    EXPECT_EQ(metrics->count("collect lock /Docs/a.txt success"), 1u);
    EXPECT_TRUE(logger->contains("Locking file"));
    EXPECT_TRUE(logger->contains("Locking file succeeded"));

    // Starting from an error makes the assertion fail if the callback does not run before
    // remoteFileLock() returns.
    FileLockingResult<std::optional<FileLock>> owner = std::unexpected(FileLockingError::missingLock());
    // The lookup uses another spelling than the lock did and still finds the user's own lock.
    gateway->remoteFileLock("/docs/A.txt", {}, [&](auto result) { owner = std::move(result); });
    ASSERT_TRUE(owner.has_value() && owner->has_value());
    EXPECT_TRUE((*owner)->isLocal());
}

TEST_F(FileLockingGatewayTest, UnlockWithinTheDebounceDelaySendsNothing)
{
    auto gateway = makeGateway(1s);  // long enough for the calls below to land inside it
    gateway->resume();
    TaskResults lock, unlock;
    gateway->lockFile("/Docs/a.txt", nullptr, lock.callback());
    EXPECT_TRUE(gateway->isFileLockScheduled("/docs/A.TXT"));
    EXPECT_FALSE(gateway->isFileUnlockScheduled("/docs/a.txt"));
    // The unlock replaces the held lock, whose completion arrives inside this call; the lock's
    // result is therefore checked without waiting.
    gateway->unlockFile("/DOCS/a.txt", unlock.callback());

    ASSERT_EQ(lock.count(), 1u);
    EXPECT_EQ(lock.results()[0].error().cancellationReason(), FileLockTaskCancellationReason::debounced);
    // A debounced lock is logged as cancelled at debug level and not as a failed one, while the
    // metrics still close its marker with failure.
    auto cancelled = logger->find("Locking cancelled: ");
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].level, "debug");
    EXPECT_EQ(cancelled[0].parameters["reason"], "Operation rejected due to debouncing");
    EXPECT_FALSE(logger->contains("Locking file failed"));
    EXPECT_EQ(metrics->count("collect lock /Docs/a.txt failure"), 1u);

    // The unlock itself waits out the full second, then finds no own lock and ends in missingLock.
    // This is why the pair causes no request at all.
    ASSERT_TRUE(unlock.waitForCount(1));
    EXPECT_TRUE(unlock.results()[0].error().isMissingLock());
    EXPECT_FALSE(logger->contains("Unlocking file failed"));
    // Metrics keep the path as the caller wrote it, so the lock and the unlock of the same file
    // appear under different spellings.
    EXPECT_EQ(metrics->count("collect unlock /DOCS/a.txt failure"), 1u);
    EXPECT_EQ(executor->calls().size(), 0u);
}

TEST_F(FileLockingGatewayTest, HeldLockIsRenewedBeforeItExpires)
{
    auto gateway = makeGateway(0.002s);
    gateway->resume();
    // Atomic, because the expiration handler may run on another thread than the one reading the
    // count.
    std::atomic<int> expirations{0};
    lockAndWait(*gateway, "/a.txt", [&](const FileLock&) { ++expirations; });

    // This leaves 60 of the lock's 360 s, which is inside the 90 s renewal window but not yet
    // expired, so the next tick renews it.
    clock.advance(300s);
    // The marker is collected just before the success is logged: wait for both.
    ASSERT_TRUE(waitUntil([&] {
        return metrics->count("collect renew /a.txt success") >= 1 && logger->contains("Renewing lock succeeded");
    }));
    EXPECT_TRUE(logger->contains("Scheduling lock renewal"));
    auto renewal = executor->calls();
    EXPECT_EQ(renewal.back().op, Op::renew);
    EXPECT_EQ(renewal.back().lock->local()->token, "token-1");

    // Renewed at t + 300: a further 359 s is still inside the lock's time.
    clock.advance(200s);
    gateway->remoteFileLock("/a.txt", {}, [](auto result) { EXPECT_TRUE(result.has_value() && result->has_value()); });
    EXPECT_EQ(expirations.load(), 0);
}

TEST_F(FileLockingGatewayTest, UnrenewedLockExpiresAndItsHandlerRuns)
{
    auto gateway = makeGateway(0.002s);
    gateway->resume();
    ResultRecorder<std::string> expired;
    lockAndWait(*gateway, "/a.txt", [&](const FileLock& lock) { expired.callback()(lock.path()); });
    // A single step from 0 to 361 s jumps over the renewal window, so the next tick finds the lock
    // already expired and calls its handler instead of renewing it.
    clock.advance(361s);
    ASSERT_TRUE(expired.waitForCount(1));
    EXPECT_EQ(expired.results()[0], "/a.txt");
    EXPECT_EQ(metrics->count("event lockExpired /a.txt"), 1u);

    // Once unlocked, an expiry of that path no longer reaches the old handler.
    ResultRecorder<std::string> second;
    lockAndWait(*gateway, "/b.txt", [&](const FileLock& lock) { second.callback()(lock.path()); });
    TaskResults unlock;
    gateway->unlockFile("/b.txt", unlock.callback());
    // The unlock has to finish before the clock moves, or the lock would still be held and could
    // expire with its handler in place.
    ASSERT_TRUE(unlock.waitForCount(1));
    EXPECT_TRUE(unlock.results()[0].has_value());
    EXPECT_TRUE(logger->contains("Unlocking file succeeded"));
    EXPECT_EQ(executor->count(Op::unlock), 1u);
    clock.advance(400s);
    // On a serial queue this returns only after the work queued before it has run, so a tick
    // already waiting there is finished before the count is read.
    timerQueue->sync([] {});
    EXPECT_EQ(second.count(), 0u);
}

TEST_F(FileLockingGatewayTest, MarksAreAnsweredFromTheCacheUntilPauseOrResume)
{
    // The gateway is left paused at first: marks and status queries work without resume(), which
    // only lock tasks need.
    auto gateway = makeGateway(0.002s);
    gateway->markLocked("/d/a.txt", ann(), Collaboration{"office", {"i-1"}});
    FileLockingResult<FileLockStatus> status = std::unexpected(FileLockingError::missingLock());
    gateway->fileLockStatus("/d/a.txt", {}, [&](auto result) { status = std::move(result); });
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->lock()->remote()->owner, ann());
    // The mark alone answers the query. It is still measured as a successful query, although no
    // request was made.
    EXPECT_EQ(executor->calls().size(), 0u);
    EXPECT_EQ(metrics->count("collect query /d/a.txt success"), 1u);

    gateway->markUnlocked("/d/a.txt");
    gateway->fileLockStatus("/d/a.txt", {}, [&](auto result) { status = std::move(result); });
    EXPECT_EQ(status.value(), FileLockStatus::unlocked());

    gateway->pause();
    EXPECT_EQ(metrics->count("event lockingSchedulingPaused"), 1u);
    EXPECT_TRUE(logger->contains("Locking scheduling paused"));
    // The unlocked mark would have answered this query, so the one fetch shows that the pause
    // emptied the cache.
    gateway->fileLockStatus("/d/a.txt", {}, [](auto) {});
    EXPECT_EQ(executor->count(Op::fetchStatus), 1u);

    // Marked again while paused, so that there is something for resume() to drop. If the mark
    // survived, the last query would be answered from the cache and the count would stay at 1.
    gateway->markLocked("/d/a.txt", ann(), std::nullopt);
    gateway->resume();
    EXPECT_EQ(metrics->count("event lockingSchedulingResumed"), 1u);
    gateway->fileLockStatus("/d/a.txt", {}, [](auto) {});
    EXPECT_EQ(executor->count(Op::fetchStatus), 2u);
}

TEST_F(FileLockingGatewayTest, FailedQueriesAreLoggedByKind)
{
    auto gateway = makeGateway(0.002s);
    // One scripted failure for each query below, as both the status and the owner lookup go
    // through fetchStatus.
    executor->script(Op::fetchStatus, {std::unexpected(FileLockingRequestError::invalidOwner()), 403});
    executor->script(Op::fetchStatus, {std::unexpected(FileLockingRequestError::invalidOwner()), 403});
    gateway->fileLockStatus("/x", {}, [](auto result) { EXPECT_FALSE(result.has_value()); });
    gateway->remoteFileLock("/y", {}, [](auto result) { EXPECT_FALSE(result.has_value()); });
    auto status = logger->find("Lock status checkup failed");
    // Exactly one line under this message, although two queries failed: the owner lookup reports
    // under its own text.
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].level, "error");
    EXPECT_EQ(status[0].parameters, (nlohmann::json{{"error", "Lock is not owned by current user"}, {"path", "/x"}}));
    auto owner = logger->find("Lock owner checkup failed");
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(owner[0].level, "error");
}

TEST_F(FileLockingGatewayTest, WorksWithoutLoggerOrMetrics)
{
    auto gateway = makeGateway(0.002s, false);
    gateway->resume();
    lockAndWait(*gateway, "/a.txt");
    TaskResults unlock;
    gateway->unlockFile("/a.txt", unlock.callback());
    ASSERT_TRUE(unlock.waitForCount(1));
    EXPECT_TRUE(unlock.results()[0].has_value());
    // The fixture's sinks were not handed to this gateway and stay empty. What counts is that a
    // lock and an unlock complete with both sinks null.
    EXPECT_TRUE(logger->lines().empty());
    EXPECT_TRUE(metrics->entries().empty());
}

TEST_F(FileLockingGatewayTest, ReleasedGatewayDropsDeferredWork)
{
    // A debounce long enough that the gateway is surely gone before it ends, however loaded the machine.
    auto gateway = makeGateway(0.5s);
    gateway->resume();
    TaskResults lock;
    gateway->lockFile("/a.txt", nullptr, lock.callback());
    // Dropped while the lock is still in its 500 ms delay, so the debounce ends with no gateway
    // left to take the task.
    gateway.reset();
    // The held-back task is released into nothing: no request, no completion.
    auto probe = DispatchQueue::createSerial("com.orvane.test.probe");
    std::atomic<bool> waited{false};
    // Started after the lock was scheduled and 100 ms longer than its debounce, so the checks
    // below come after the moment the task would have been released. The separate queue keeps this
    // wait independent of the gateway.
    probe->after(std::chrono::milliseconds(600), [&] { waited = true; });
    ASSERT_TRUE(waitUntil([&] { return waited.load(); }));
    EXPECT_EQ(executor->calls().size(), 0u);
    EXPECT_EQ(lock.count(), 0u);
}

}  // namespace
}  // namespace locking::test
