// The passive gateway: queries over its own cache fed through storeSynchronization, fetches on a miss,
// and pause/resume that only empty the cache, with the same events and lines as the active gateway.
#include <gtest/gtest.h>

#include "Locking/FileLockingPassiveGateway.h"
#include "LockingTestSupport.h"

namespace locking::test {
namespace {

using Op = FakeLockExecutor::Op;

// This gateway needs no resume() before it answers and is given no timer queue. The gateway member
// stays last, because its initializer uses the clock, executor, logger and metrics above it.
class FileLockingPassiveGatewayTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::shared_ptr<FakeLockExecutor> executor = std::make_shared<FakeLockExecutor>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingMetrics> metrics = std::make_shared<RecordingMetrics>();
    FileLockingPassiveGateway gateway{executor, FileLockingGatewayConfiguration(5, 10s, 90s, 5s, 0s, 10s), nullptr,
                                      logger, metrics, FileLockingEnvironment{clock.provider(), nullptr, nullptr, nullptr}};
};

TEST_F(FileLockingPassiveGatewayTest, FedStatusesAnswerWithoutRequestWhileValid)
{
    FileLock own("/d/mine.txt", "tok", 360s, clock.now());
    // The two entries live by different rules: this one is valid for 10 s by its policy, while the
    // own lock below is bound by its own 360 s.
    gateway.storeSynchronization().storeLockStatus(FileLockStatus::locked(FileLock("/d/a.txt", ann(), std::nullopt)),
                                                   "/d/a.txt", FileLocksStoragePolicy::expireAfter(10s));
    gateway.storeSynchronization().storeLockStatus(FileLockStatus::locked(own), own.path(),
                                                   FileLocksStoragePolicy::accept());

    std::optional<FileLock> lock;
    gateway.remoteFileLock("/d/A.txt", {}, [&](auto result) { lock = result.value(); });
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->remote()->owner, ann());
    gateway.remoteFileLock("/d/mine.txt", {}, [&](auto result) { lock = result.value(); });
    EXPECT_EQ(lock, own);
    EXPECT_EQ(executor->calls().size(), 0u);

    // Exactly 10 s is already too old for a status stored with expireAfter(10s), so the next query
    // has to fetch.
    clock.advance(10s);
    gateway.fileLockStatus("/d/a.txt", FileLockQueryOptions(0), [](auto result) {
        EXPECT_EQ(result.value(), FileLockStatus::unlocked());  // the fake service says unlocked
    });
    EXPECT_EQ(executor->count(Op::fetchStatus), 1u);

    // An unlocked path is an answer, not an error.
    bool answered = false;
    gateway.remoteFileLock("/d/a.txt", {}, [&](auto result) {
        answered = true;
        EXPECT_TRUE(result.has_value() && !result->has_value());
    });
    EXPECT_TRUE(answered);
}

TEST_F(FileLockingPassiveGatewayTest, PauseAndResumeEmptyTheCacheAndReport)
{
    // An accepted status does not age, and the clock stands still here, so the fetch after the
    // pause can only come from the emptied cache.
    gateway.storeSynchronization().storeLockStatus(FileLockStatus::unlocked(), "/d/a.txt", FileLocksStoragePolicy::accept());
    gateway.pause();
    gateway.fileLockStatus("/d/a.txt", {}, [](auto) {});
    EXPECT_EQ(executor->count(Op::fetchStatus), 1u);
    gateway.resume();
    // The cache is empty again after resume(), but with assumeUnlocked the gateway answers an
    // unknown path as unlocked by itself, and the fetch count stays at 1.
    gateway.fileLockStatus("/d/a.txt", FileLockQueryOptions::assumeUnlocked(), [](auto result) {
        EXPECT_EQ(result.value(), FileLockStatus::unlocked());
    });
    EXPECT_EQ(executor->count(Op::fetchStatus), 1u);
    EXPECT_EQ(metrics->count("event lockingSchedulingPaused"), 1u);
    EXPECT_EQ(metrics->count("event lockingSchedulingResumed"), 1u);
    // Comparing with nullptr checks for a JSON null: the line carries no parameters, which is
    // different from an empty object.
    EXPECT_EQ(logger->find("Locking scheduling paused").at(0).parameters, nullptr);
    EXPECT_EQ(logger->find("Locking scheduling resumed").at(0).level, "info");
}

TEST(FileLockingLogger, MessageOnlyFormsPassAbsentParameters)
{
    RecordingLogger logger;
    // The calls go through the base type because an override declared in a derived class hides the
    // base's other overloads of that name.
    FileLockingLogger& base = logger;
    base.info("hello");
    base.verbose("quiet");
    ASSERT_EQ(logger.lines().size(), 2u);
    EXPECT_TRUE(logger.lines()[0].parameters.is_null());
    EXPECT_EQ(logger.lines()[1].level, "verbose");
}

}  // namespace
}  // namespace locking::test
