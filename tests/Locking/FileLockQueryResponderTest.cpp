// Status queries: cache hits and misses with their events, the options, fetches stored under the cache
// policy, and one directory refresh at a time per directory.
#include <gtest/gtest.h>

#include "Locking/FileLockQueryResponder.h"
#include "LockingTestSupport.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace locking::test {
namespace {

using Op = FakeLockExecutor::Op;
using StatusResults = ResultRecorder<FileLockingResult<FileLockStatus>>;

class FileLockQueryResponderTest : public ::testing::Test {
protected:
    std::shared_ptr<FileLockQueryResponder> makeResponder(Seconds refreshDelay)
    {
        return FileLockQueryResponder::create(FileLocksRequester::create(0, executor), storage, refreshDelay, 10s,
                                              refreshQueue, metrics, logger);
    }
    FileLockStatus theirs(const std::string& path) { return FileLockStatus::locked(FileLock(path, ann(), std::nullopt)); }

    ManualClock clock;
    std::shared_ptr<FakeLockExecutor> executor = std::make_shared<FakeLockExecutor>();
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingMetrics> metrics = std::make_shared<RecordingMetrics>();
    std::shared_ptr<FileLocksStorage> storage = FileLocksStorage::create(nullptr, clock.provider());
    DispatchQueuePtr refreshQueue = DispatchQueue::createConcurrent("com.orvane.test.refresh");
    std::shared_ptr<FileLockQueryResponder> responder = makeResponder(0s);
};

TEST_F(FileLockQueryResponderTest, ValidCacheEntryAnswersAtOnceWithoutRequest)
{
    storage->storeLockStatus(theirs("/d/a.txt"), "/d/a.txt", FileLocksStoragePolicy::expireAfter(10s));
    StatusResults results;
    responder->status("/D/A.txt", {}, results.callback());
    ASSERT_EQ(results.count(), 1u);  // before status() returned
    EXPECT_EQ(results.results()[0].value(), theirs("/d/a.txt"));
    EXPECT_EQ(executor->calls().size(), 0u);
    EXPECT_EQ(metrics->entries(), (std::vector<std::string>{"event lockingStorageHit /D/A.txt"}));
}

TEST_F(FileLockQueryResponderTest, MissFetchesAndStoresUnderTheCachePolicy)
{
    executor->script(Op::fetchStatus, {theirs("/d/a.txt"), 200});
    StatusResults results;
    responder->status("/d/a.txt", {}, results.callback());
    EXPECT_EQ(results.results().at(0).value(), theirs("/d/a.txt"));
    EXPECT_EQ(metrics->entries(), (std::vector<std::string>{"event lockingStorageMiss /d/a.txt", "start fetch /d/a.txt",
                                                            "collect fetch /d/a.txt success"}));
    EXPECT_EQ(responder->cachePolicy(), FileLocksStoragePolicy::expireAfter(10s));
    clock.advance(9s);
    EXPECT_TRUE(storage->lockStatus("/d/a.txt", false));
    clock.advance(1s);
    EXPECT_FALSE(storage->lockStatus("/d/a.txt", false));

    // A failed fetch answers taskFailed and stores nothing.
    executor->script(Op::fetchStatus, {std::unexpected(FileLockingRequestError::invalidOwner()), 403});
    StatusResults failed;
    responder->status("/d/b.txt", {}, failed.callback());
    EXPECT_NE(failed.results().at(0).error().requestError(), nullptr);
    EXPECT_FALSE(storage->lockStatus("/d/b.txt", true));
    EXPECT_EQ(metrics->count("collect fetch /d/b.txt failure"), 1u);
}

TEST_F(FileLockQueryResponderTest, OptionsShapeTheMiss)
{
    storage->storeLockStatus(theirs("/d/old.txt"), "/d/old.txt", FileLocksStoragePolicy::expireAfter(10s));
    clock.advance(11s);
    StatusResults stale;
    responder->status("/d/old.txt", FileLockQueryOptions::skipCacheValidation(), stale.callback());
    EXPECT_EQ(stale.results().at(0).value(), theirs("/d/old.txt"));
    EXPECT_EQ(metrics->count("event lockingStorageMiss /d/old.txt"), 1u);
    EXPECT_EQ(metrics->count("event lockingStorageHit /d/old.txt"), 1u);

    StatusResults assumed;
    responder->status("/d/new.txt", {FileLockQueryOptions::assumeUnlocked(), FileLockQueryOptions::refreshWholeDirectory()},
                      assumed.callback());
    EXPECT_EQ(assumed.results().at(0).value(), FileLockStatus::unlocked());
    EXPECT_EQ(executor->count(Op::fetchStatus), 0u);
    EXPECT_TRUE(waitUntil([&] { return executor->count(Op::fetchStatuses) == 1; }));
    EXPECT_EQ(executor->calls().back().argument, "/d");

    FileLockQueryOptions all(7);
    EXPECT_TRUE(all.contains(FileLockQueryOptions::assumeUnlocked()));
    EXPECT_TRUE(all.contains(FileLockQueryOptions::skipCacheValidation()));
    EXPECT_TRUE(all.contains(FileLockQueryOptions::refreshWholeDirectory()));
    EXPECT_TRUE(FileLockQueryOptions(2).isSubset(all));
}

// The known status is what status() answers at once from memory, with the same events; where status()
// would ask the service or refresh the directory there is none, and nothing is asked or scheduled.
TEST_F(FileLockQueryResponderTest, TheKnownStatusIsTheAnswerStatusGivesWithoutCallingOut)
{
    storage->storeLockStatus(theirs("/d/old.txt"), "/d/old.txt", FileLocksStoragePolicy::expireAfter(10s));
    clock.advance(11s);
    storage->storeLockStatus(theirs("/d/a.txt"), "/d/a.txt", FileLocksStoragePolicy::expireAfter(10s));
    const auto refresh = FileLockQueryOptions::refreshWholeDirectory();
    const auto skip = FileLockQueryOptions::skipCacheValidation();
    const auto assume = FileLockQueryOptions::assumeUnlocked();
    struct Case {
        const char* path;
        FileLockQueryOptions options;
        std::optional<FileLockStatus> known;
    };
    for (const Case& c : {Case{"/d/a.txt", {}, theirs("/d/a.txt")}, Case{"/D/A.TXT", refresh, theirs("/d/a.txt")},
                          Case{"/d/old.txt", {}, std::nullopt}, Case{"/d/old.txt", skip, theirs("/d/old.txt")},
                          Case{"/d/old.txt", {skip, refresh}, std::nullopt}, Case{"/d/new.txt", assume, FileLockStatus::unlocked()},
                          Case{"/d/new.txt", {assume, refresh}, std::nullopt}, Case{"/d/new.txt", {}, std::nullopt}}) {
        SCOPED_TRACE(std::string(c.path) + " options " + std::to_string(c.options.rawValue));
        const auto eventsBefore = metrics->entries().size();
        auto known = responder->knownStatus(c.path, c.options);
        EXPECT_EQ(known, c.known);
        auto events = metrics->entries();
        std::vector<std::string> knownEvents(events.begin() + static_cast<std::ptrdiff_t>(eventsBefore), events.end());
        EXPECT_TRUE(executor->calls().empty());
        if (!known) {
            EXPECT_TRUE(knownEvents.empty());
            continue;
        }
        StatusResults results;
        responder->status(c.path, c.options, results.callback());
        ASSERT_EQ(results.count(), 1u);
        EXPECT_EQ(results.results()[0].value(), *known);
        events = metrics->entries();
        std::vector<std::string> statusEvents(events.begin() + static_cast<std::ptrdiff_t>(eventsBefore + knownEvents.size()),
                                              events.end());
        EXPECT_EQ(knownEvents, statusEvents);
    }
    EXPECT_TRUE(executor->calls().empty());
}

TEST_F(FileLockQueryResponderTest, OneRefreshPerDirectoryAtATime)
{
    executor->setHolding(true);
    for (int index = 0; index < 10; ++index) {
        StatusResults ignored;
        responder->status("/Dir/file" + std::to_string(index), {FileLockQueryOptions::refreshWholeDirectory(),
                                                                 FileLockQueryOptions::assumeUnlocked()},
                          ignored.callback());
        responder->status("/dir/x", {FileLockQueryOptions::refreshWholeDirectory(), FileLockQueryOptions::assumeUnlocked()},
                          ignored.callback());
    }
    ASSERT_TRUE(waitUntil([&] { return executor->heldCount() == 1; }));
    EXPECT_EQ(executor->count(Op::fetchStatuses), 1u);
    EXPECT_TRUE(logger->contains("Refreshing locks in cache"));

    // A failed refresh makes the directory schedulable again.
    executor->scriptDirectory({std::unexpected(FileLockingRequestError::invalidOwner()), 403});
    executor->setHolding(false);
    executor->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return logger->contains("Refreshing locks in cache succeeded"); }));
    // The answer covers the directory for the cache's time; past it, a miss asks for the directory again.
    clock.advance(10s);
    StatusResults again;
    responder->status("/dir/y", {FileLockQueryOptions::refreshWholeDirectory(), FileLockQueryOptions::assumeUnlocked()},
                      again.callback());
    ASSERT_TRUE(waitUntil([&] { return logger->contains("Refreshing locks in cache failed"); }));
    auto failed = logger->find("Refreshing locks in cache failed");
    EXPECT_EQ(failed[0].parameters["error"], "Lock is not owned by current user");
    StatusResults third;
    responder->status("/dir/z", {FileLockQueryOptions::refreshWholeDirectory(), FileLockQueryOptions::assumeUnlocked()},
                      third.callback());
    EXPECT_TRUE(waitUntil([&] { return executor->count(Op::fetchStatuses) == 3; }));
}

TEST_F(FileLockQueryResponderTest, RefreshStoresTheDirectoryStatuses)
{
    storage->storeLockStatus(theirs("/d/gone.txt"), "/d/gone.txt", FileLocksStoragePolicy::accept());
    executor->scriptDirectory({FileLockStatusesByName{{"held.txt", theirs("/d/held.txt")}}, 200});
    StatusResults results;
    responder->status("/d/other.txt", {FileLockQueryOptions::refreshWholeDirectory(), FileLockQueryOptions::assumeUnlocked()},
                      results.callback());
    ASSERT_TRUE(waitUntil([&] { return metrics->count("collect refresh /d success") == 1; }));
    EXPECT_EQ(storage->lockStatus("/d/held.txt", false), theirs("/d/held.txt"));
    EXPECT_EQ(storage->lockStatus("/d/gone.txt", false), FileLockStatus::unlocked());
}

// A walk of a directory: the first file's miss asks for it and for the directory, and the directory's
// answer then stands for every other file of it, locked ones named, for the cache's time.
TEST_F(FileLockQueryResponderTest, ADirectorysAnswerSparesItsOtherFilesTheirOwnRequests)
{
    const FileLockQueryOptions refreshAndFetch = FileLockQueryOptions::refreshWholeDirectory();
    executor->scriptDirectory({FileLockStatusesByName{{"held.txt", theirs("/walk/held.txt")}}, 200});
    StatusResults first;
    responder->status("/walk/file0.txt", refreshAndFetch, first.callback());
    ASSERT_TRUE(waitUntil([&] { return metrics->count("collect refresh /walk success") == 1; }));
    ASSERT_EQ(first.results().at(0).value(), FileLockStatus::unlocked());

    for (int index = 1; index < 50; ++index) {
        StatusResults results;
        responder->status("/walk/file" + std::to_string(index) + ".txt", refreshAndFetch, results.callback());
        ASSERT_EQ(results.count(), 1u) << index;  // at once, from the directory's answer
        EXPECT_EQ(results.results()[0].value(), FileLockStatus::unlocked()) << index;
    }
    StatusResults held;
    responder->status("/Walk/HELD.txt", refreshAndFetch, held.callback());
    EXPECT_EQ(held.results().at(0).value(), theirs("/walk/held.txt"));
    EXPECT_EQ(executor->count(Op::fetchStatus), 1u);
    EXPECT_EQ(executor->count(Op::fetchStatuses), 1u);
    EXPECT_EQ(responder->knownStatus("/walk/file7.txt", refreshAndFetch), FileLockStatus::unlocked());

    // Past the cache's time the next miss asks again, the file and its directory.
    clock.advance(10s);
    StatusResults later;
    responder->status("/walk/file1.txt", refreshAndFetch, later.callback());
    EXPECT_TRUE(waitUntil([&] { return executor->count(Op::fetchStatuses) == 2; }));
    EXPECT_EQ(executor->count(Op::fetchStatus), 2u);
}

}  // namespace
}  // namespace locking::test
