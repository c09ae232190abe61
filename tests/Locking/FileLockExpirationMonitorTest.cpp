// The renewal monitor on a manual clock: the soon-to-expire window, expiry with removal, report, log,
// listener and handler, and a timer that restarts rather than multiplies.
#include <gtest/gtest.h>

#include "Locking/FileLockExpirationMonitor.h"
#include "LockingTestSupport.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace locking::test {
namespace {

class FileLockExpirationMonitorTest : public ::testing::Test {
protected:
    void storeOwnLock(const std::string& path)
    {
        storage->storeLockStatus(FileLockStatus::locked(FileLock(path, "tok", 360s, clock.now())), path,
                                 FileLocksStoragePolicy::accept());
    }

    ManualClock clock;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingMetrics> metrics = std::make_shared<RecordingMetrics>();
    std::shared_ptr<FileLocksStorage> storage = FileLocksStorage::create(listener, clock.provider());
    DispatchQueuePtr timerQueue = DispatchQueue::createSerial("com.orvane.test.renewal");
    std::shared_ptr<FileLockExpirationMonitor> monitor =
        FileLockExpirationMonitor::create(storage, 10s, 90s, metrics, logger, timerQueue);
};

TEST_F(FileLockExpirationMonitorTest, ReportsTheWindowOnEveryCheckThenExpires)
{
    std::vector<std::string> expiring, expired;
    monitor->addExpiringHandler([&](const FileLock& lock) { expiring.push_back(lock.path()); });
    monitor->setExpirationHandler("/a/F.txt", [&](const FileLock& lock) { expired.push_back(lock.path()); });
    storeOwnLock("/a/f.txt");
    storage->storeLockStatus(FileLockStatus::locked(FileLock("/a/r.txt", ann(), std::nullopt)), "/a/r.txt",
                             FileLocksStoragePolicy::accept());

    clock.advance(269s);
    monitor->checkExpirations();
    EXPECT_TRUE(expiring.empty());
    clock.advance(2s);
    monitor->checkExpirations();
    monitor->checkExpirations();
    EXPECT_EQ(expiring, (std::vector<std::string>{"/a/f.txt", "/a/f.txt"}));
    EXPECT_EQ(logger->find("Lock soon to be expired").size(), 2u);

    clock.advance(90s);  // 361 s
    monitor->checkExpirations();
    EXPECT_EQ(expired, (std::vector<std::string>{"/a/f.txt"}));
    EXPECT_EQ(expiring.size(), 2u);
    EXPECT_EQ(metrics->count("event lockExpired /a/f.txt"), 1u);
    EXPECT_EQ(logger->find("Lock expired").at(0).level, "warning");
    EXPECT_EQ(listener->reports().back(), (nlohmann::json{{"report", "clear"}, {"path", "/a/f.txt"}}));
    EXPECT_FALSE(storage->lockStatus("/a/f.txt", true).has_value() && storage->lockStatus("/a/f.txt", true)->lock()->isLocal());

    // Gone from the storage: not reported again, though the handler stays registered.
    monitor->checkExpirations();
    EXPECT_EQ(expired.size(), 1u);
    EXPECT_TRUE(monitor->hasExpirationHandler("/A/F.TXT"));
}

TEST_F(FileLockExpirationMonitorTest, ExpiredLockWithoutHandlerIsStillRemoved)
{
    storeOwnLock("/b.txt");
    clock.advance(400s);
    monitor->checkExpirations();
    EXPECT_TRUE(storage->expiredLocks().empty());
    EXPECT_EQ(metrics->count("event lockExpired /b.txt"), 1u);
}

TEST_F(FileLockExpirationMonitorTest, StartTwiceLeavesOneTicking)
{
    auto shortMonitor = FileLockExpirationMonitor::create(storage, 0.002s, 1000s, nullptr, nullptr, timerQueue);
    std::atomic<int> checks{0};
    shortMonitor->addExpiringHandler([&](const FileLock&) { ++checks; });
    storeOwnLock("/c.txt");  // margin larger than the timeout: expiring from the first check
    shortMonitor->start();
    shortMonitor->start();
    ASSERT_TRUE(waitUntil([&] { return checks.load() >= 3; }));
    EXPECT_TRUE(shortMonitor->isTimerRunning());
    // Each check runs on the timer queue, so checks never overlap; after release no check runs.
    shortMonitor.reset();
    timerQueue->sync([] {});
    int after = checks.load();
    timerQueue->sync([] {});
    EXPECT_LE(checks.load(), after + 1);
}

}  // namespace
}  // namespace locking::test
