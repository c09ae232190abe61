// The lock storage: own locks apart from the cache, case-insensitive keys, expiry arithmetic on a manual
// clock, cache policies, directory stores, clearing, and the reports to the listener.
#include <gtest/gtest.h>

#include "Locking/FileLocksStorage.h"
#include "LockingTestSupport.h"

namespace locking::test {
namespace {

class FileLocksStorageTest : public ::testing::Test {
protected:
    FileLock own(const std::string& path = "/A/b.txt") { return FileLock(path, "tok", 360s, clock.now()); }
    FileLockStatus remote(const std::string& path) { return FileLockStatus::locked(FileLock(path, ann(), std::nullopt)); }

    ManualClock clock;
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    std::shared_ptr<FileLocksStorage> storage = FileLocksStorage::create(listener, clock.provider());
};

TEST_F(FileLocksStorageTest, OwnLockIsFoundInAnyLetterCaseAndSurvivesCachedStatuses)
{
    storage->storeLockStatus(FileLockStatus::locked(own()), "/A/b.txt", FileLocksStoragePolicy::accept());
    EXPECT_EQ(storage->lockStatus("/a/B.TXT", false), FileLockStatus::locked(own()));

    storage->storeLockStatus(FileLockStatus::unlocked(), "/a/b.txt", FileLocksStoragePolicy::accept());
    storage->storeLockStatus(remote("/a/b.txt"), "/a/b.txt", FileLocksStoragePolicy::accept());
    EXPECT_EQ(storage->lockStatus("/A/B.txt", false), FileLockStatus::locked(own()));

    // Canonically equivalent spellings name one path: precomposed e-acute and e + combining acute.
    storage->storeLockStatus(FileLockStatus::locked(own("/caf\xC3\xA9.txt")), "/caf\xC3\xA9.txt",
                             FileLocksStoragePolicy::accept());
    EXPECT_TRUE(storage->lockStatus("/CAFE\xCC\x81.txt", false).has_value());
}

TEST_F(FileLocksStorageTest, OwnLockExpiryArithmetic)
{
    storage->storeLockStatus(FileLockStatus::locked(own()), "/A/b.txt", FileLocksStoragePolicy::accept());
    clock.advance(270s);
    EXPECT_TRUE(storage->expiringLocks(90s).empty());
    clock.advance(0.001s);
    EXPECT_EQ(storage->expiringLocks(90s).size(), 1u);
    clock.advance(89.999s);  // exactly 360 s
    EXPECT_EQ(storage->expiringLocks(90s).size(), 1u);
    EXPECT_TRUE(storage->expiredLocks().empty());
    EXPECT_TRUE(storage->lockStatus("/A/b.txt", false).has_value());
    clock.advance(0.001s);
    EXPECT_FALSE(storage->lockStatus("/A/b.txt", false).has_value());
    EXPECT_TRUE(storage->expiringLocks(90s).empty());
    EXPECT_EQ(storage->expiredLocks().size(), 1u);
    // A renewal stores the lock anew and restarts the count.
    storage->storeLockStatus(FileLockStatus::locked(own()), "/A/b.txt", FileLocksStoragePolicy::accept());
    EXPECT_TRUE(storage->expiredLocks().empty());
    EXPECT_TRUE(storage->expiringLocks(90s).empty());
}

TEST_F(FileLocksStorageTest, CachePoliciesDecideValidity)
{
    storage->storeLockStatus(remote("/d/x"), "/d/x", FileLocksStoragePolicy::expireAfter(10s));
    storage->storeLockStatus(remote("/d/y"), "/d/y", FileLocksStoragePolicy::reject());
    storage->storeLockStatus(remote("/d/z"), "/d/z", FileLocksStoragePolicy::accept());
    clock.advance(9.9s);
    EXPECT_TRUE(storage->lockStatus("/d/x", false));
    EXPECT_FALSE(storage->lockStatus("/d/y", false));
    EXPECT_TRUE(storage->lockStatus("/d/y", true));
    clock.advance(0.1s);
    EXPECT_FALSE(storage->lockStatus("/d/x", false));
    EXPECT_TRUE(storage->lockStatus("/d/x", true));
    clock.advance(10000s);
    EXPECT_TRUE(storage->lockStatus("/d/z", false));
    EXPECT_FALSE(storage->lockStatus("/d/nothing", true));
}

TEST_F(FileLocksStorageTest, DirectoryStoreMarksMissingNamesUnlocked)
{
    storage->storeLockStatuses({{"a.txt", remote("/d/a.txt")}, {"b.txt", remote("/d/b.txt")}}, "/d",
                               FileLocksStoragePolicy::expireAfter(10s));
    storage->storeLockStatuses({{"A.TXT", remote("/d/a.txt")}}, "/D", FileLocksStoragePolicy::accept());
    EXPECT_EQ(storage->lockStatus("/d/a.txt", false), remote("/d/a.txt"));
    EXPECT_EQ(storage->lockStatus("/d/b.txt", false), FileLockStatus::unlocked());

    clock.advance(20s);
    storage->storeLockStatuses({}, "/d", FileLocksStoragePolicy::expireAfter(10s));
    EXPECT_EQ(storage->lockStatus("/d/a.txt", false), FileLockStatus::unlocked());
    auto last = listener->reports().back();
    EXPECT_EQ(last["report"], "statuses");
    EXPECT_TRUE(last["statuses"].empty());
}

// The service's answer for a directory lists its locked items only: every other name of the directory is
// unlocked as of that answer, names nothing was cached of included, for as long as its policy holds.
TEST_F(FileLocksStorageTest, DirectoryAnswerStandsForEveryNameItLeftOut)
{
    EXPECT_FALSE(storage->lockStatus("/d/never-asked.txt", true));
    storage->storeLockStatuses({{"held.txt", remote("/d/held.txt")}}, "/d", FileLocksStoragePolicy::expireAfter(10s));
    clock.advance(9.9s);
    EXPECT_EQ(storage->lockStatus("/d/held.txt", false), remote("/d/held.txt"));
    EXPECT_EQ(storage->lockStatus("/d/never-asked.txt", false), FileLockStatus::unlocked());
    EXPECT_EQ(storage->lockStatus("/D/NEVER-ASKED.TXT", false), FileLockStatus::unlocked());
    // Another directory, a subdirectory's item and the directory's parent are not covered.
    EXPECT_FALSE(storage->lockStatus("/e/never-asked.txt", true));
    EXPECT_FALSE(storage->lockStatus("/d/sub/never-asked.txt", true));
    EXPECT_FALSE(storage->lockStatus("/other.txt", true));

    // A later answer for one name, and an own lock, come before the directory's.
    storage->storeLockStatus(remote("/d/later.txt"), "/d/later.txt", FileLocksStoragePolicy::expireAfter(10s));
    storage->storeLockStatus(FileLockStatus::locked(own("/d/mine.txt")), "/d/mine.txt", FileLocksStoragePolicy::accept());
    EXPECT_EQ(storage->lockStatus("/d/later.txt", false), remote("/d/later.txt"));
    EXPECT_EQ(storage->lockStatus("/d/mine.txt", false), FileLockStatus::locked(own("/d/mine.txt")));

    // Its time runs out as a cached status's does: then only a look that skips the validation takes it.
    clock.advance(0.1s);
    EXPECT_FALSE(storage->lockStatus("/d/never-asked.txt", false));
    EXPECT_EQ(storage->lockStatus("/d/never-asked.txt", true), FileLockStatus::unlocked());
    EXPECT_EQ(storage->lockStatus("/d/later.txt", false), remote("/d/later.txt"));
    // A newer answer starts it again; one that lists a name locked makes it locked.
    storage->storeLockStatuses({{"NEVER-ASKED.txt", remote("/d/never-asked.txt")}}, "/D",
                               FileLocksStoragePolicy::expireAfter(10s));
    EXPECT_EQ(storage->lockStatus("/d/never-asked.txt", false), remote("/d/never-asked.txt"));
    EXPECT_EQ(storage->lockStatus("/d/held.txt", false), FileLockStatus::unlocked());
    EXPECT_EQ(storage->lockStatus("/d/someone.txt", false), FileLockStatus::unlocked());
    // The listener hears of the listed names only.
    EXPECT_EQ(listener->reports().back()["statuses"].size(), 1u);

    // Emptying the directory's cache, or the whole cache, forgets it.
    storage->clearLockStatus("/d");
    EXPECT_FALSE(storage->lockStatus("/d/someone.txt", true));
    storage->storeLockStatuses({}, "/d", FileLocksStoragePolicy::expireAfter(10s));
    EXPECT_EQ(storage->lockStatus("/d/someone.txt", false), FileLockStatus::unlocked());
    storage->clearRemoteLockStatuses();
    EXPECT_FALSE(storage->lockStatus("/d/someone.txt", true));
}

TEST_F(FileLocksStorageTest, ClearingAndReports)
{
    storage->storeLockStatus(FileLockStatus::locked(own("/d/f.txt")), "/d/f.txt", FileLocksStoragePolicy::accept());
    storage->storeLockStatus(remote("/d/g.txt"), "/d/g.txt", FileLocksStoragePolicy::accept());
    storage->storeLockStatus(remote("/d/f.txt"), "/d/f.txt", FileLocksStoragePolicy::accept());

    // A file path drops its own lock, not its cached entry.
    storage->clearLockStatus("/d/f.txt");
    EXPECT_EQ(storage->lockStatus("/d/f.txt", false), remote("/d/f.txt"));
    // A directory path drops the directory's cache.
    storage->clearLockStatus("/D");
    EXPECT_FALSE(storage->lockStatus("/d/g.txt", true));

    storage->storeLockStatus(FileLockStatus::locked(own("/d/f.txt")), "/d/f.txt", FileLocksStoragePolicy::accept());
    storage->clearRemoteLockStatuses();
    storage->clearRemoteLockStatuses();
    EXPECT_TRUE(storage->lockStatus("/d/f.txt", false).has_value());

    auto reports = listener->reports();
    ASSERT_EQ(reports.size(), 8u);
    EXPECT_EQ(reports[3], (nlohmann::json{{"report", "clear"}, {"path", "/d/f.txt"}}));
    EXPECT_EQ(reports[6]["report"], "clearRemote");
    EXPECT_EQ(reports[7]["report"], "clearRemote");
    // Own locks reach the listener without their token.
    EXPECT_EQ(reports[0].dump().find("tok\""), std::string::npos);
    EXPECT_FALSE(reports[0]["status"]["lock"].contains("token"));
}

// Stores into the storage from inside its own report.
class ReentrantListener : public RecordingListener {
public:
    void didStoreLockStatus(const FileLockStatus& status, const std::string& path, const FileLocksStoragePolicy& policy,
                            TimePoint timestamp) override
    {
        RecordingListener::didStoreLockStatus(status, path, policy, timestamp);
        if (auto target = storage.lock(); target && path == "/first")
            target->storeLockStatus(FileLockStatus::unlocked(), "/second", policy);
    }
    std::weak_ptr<FileLocksStorage> storage;
};

TEST(FileLocksStorage, ListenerMayStoreIntoTheStorage)
{
    auto listener = std::make_shared<ReentrantListener>();
    auto storage = FileLocksStorage::create(listener);
    listener->storage = storage;
    storage->storeLockStatus(FileLockStatus::unlocked(), "/first", FileLocksStoragePolicy::accept());
    EXPECT_EQ(storage->lockStatus("/second", false), FileLockStatus::unlocked());
    EXPECT_EQ(listener->reports().size(), 2u);
}

}  // namespace
}  // namespace locking::test
