// The metadata database on a small disk that the test fills: a listing that cannot be stored leaves the
// database as it was (no renames, inserts or deletes of it half done), and goes in whole once space is back;
// the cloud's new entry id of a file heard at its upload's end is kept and lands once space is back, before
// any later write, at the next read or by the storage's own retry.
#include <chrono>
#include <thread>

#include "tests/FileSystem/Metadata/MetadataTestSupport.h"
#include "tests/support/SmallDisk.h"

namespace {

class FullDiskStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_disk = SmallDisk::mount(4 << 20);
        if (!m_disk)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
        auto path = *m_disk / SQLitePureMetadataStorage::kDatabaseFileName;
        auto storage = SQLitePureMetadataStorage::create(path);
        ASSERT_TRUE(storage) << storage.error().message;
        m_storage = std::move(*storage);
        auto connection = SQLiteDatabase::open(path.string());
        ASSERT_TRUE(connection);
        ASSERT_TRUE(MetadataStorageMigrator(std::move(*connection)).run());
    }
    void TearDown() override
    {
        m_storage.reset();
        m_disk.reset();
    }

    std::unique_ptr<SmallDisk> m_disk;
    std::unique_ptr<SQLitePureMetadataStorage> m_storage;
};

}  // namespace

TEST_F(FullDiskStorageTest, AListingThatCannotBeStoredLeavesTheDatabaseAsItWas)
{
    ASSERT_TRUE(m_storage->insertItems({folderItem("/Docs", "D1", "0"), folderItem("/Docs/old", "O1", "D1"),
                                        fileItem("/Docs/old/x.txt", "X1", "O1"), fileItem("/Docs/gone.txt", "G1", "D1")},
                                       true));
    MetadataListingChanges changes;
    changes.renamedFolders = {{"/Docs/old", "/Docs/OLD"}};
    changes.changedEntryIds = {{"O2", "O1"}};
    changes.items.insert(folderItem("/Docs/OLD", "O2", "D1"));
    for (int index = 0; index < 2000; ++index)
        changes.items.insert(fileItem("/Docs/a-file-with-a-long-name-" + std::to_string(index), "F" + std::to_string(index), "D1"));
    changes.lostFiles = {fileItem("/Docs/gone.txt", "G1", "D1")};

    ASSERT_TRUE(m_disk->fill());
    ASSERT_FALSE(m_storage->storeListing(changes)) << "the disk was not full enough";
    auto children = m_storage->contentsOfDirectoryAtPath("/Docs");
    ASSERT_TRUE(children);
    EXPECT_EQ(children->size(), 2u);
    EXPECT_TRUE(m_storage->itemAtPath("/Docs/gone.txt"));
    EXPECT_EQ(m_storage->itemAtPath("/docs/old")->path(), "/Docs/old");
    EXPECT_EQ(m_storage->contentsOfDirectoryWithEntryId("O1")->size(), 1u);

    m_disk->free();
    ASSERT_TRUE(m_storage->storeListing(changes));
    EXPECT_EQ(m_storage->contentsOfDirectoryAtPath("/Docs")->size(), 2001u);
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/gone.txt"));
    EXPECT_EQ(m_storage->itemAtPath("/docs/old/x.txt")->path(), "/Docs/OLD/x.txt");
    EXPECT_EQ(m_storage->contentsOfDirectoryWithEntryId("O2")->size(), 1u);
}

namespace {

// The cloud's new entry id of a file, heard at its upload's end while the disk is full.
struct LearnedCase {
    const char* name;
    // What comes once the disk has room again, before the check: a read, a write of another row, a
    // removal of the row (which lands after the kept entry id, never before), or nothing (the retry).
    enum class Next { read, otherWrite, removal, nothing } next;
};

void PrintTo(const LearnedCase& test, std::ostream* out) { *out << test.name; }

class FullDiskLearnedItemTest : public FullDiskStorageTest, public ::testing::WithParamInterface<LearnedCase> {};

}  // namespace

TEST_P(FullDiskLearnedItemTest, AnEntryIdTheFullDiskRefusedIsKeptAndWrittenBeforeWhatFollows)
{
    ASSERT_TRUE(m_storage->insertItems({folderItem("/Docs", "D1", "0"), fileItem("/Docs/a.txt", "E1", "D1")}, true));
    ASSERT_TRUE(m_disk->fill());
    // A row in the folder with a long name per try until the disk refuses one: the log then has no room.
    bool refused = false;
    for (int index = 0; index < 2000 && !refused; ++index)
        refused = !m_storage->insertItem(fileItem("/Docs/filler-with-a-long-name-" + std::to_string(index), "X" + std::to_string(index), "D1"), true);
    ASSERT_TRUE(refused) << "the disk was not full enough";
    EXPECT_FALSE(m_storage->insertLearnedItem(fileItem("/Docs/a.txt", "E2", "D1"))) << "a write the disk refused is told";
    EXPECT_EQ(m_storage->keptCount(), 1u);
    // Nothing else lands before it while the disk is full.
    EXPECT_FALSE(m_storage->insertItem(fileItem("/Docs/b.txt", "B1", "D1"), true));
    m_disk->free();

    switch (GetParam().next) {
    case LearnedCase::Next::read:
        EXPECT_EQ(m_storage->itemAtPath("/Docs/a.txt")->entryID(), "E2");
        break;
    case LearnedCase::Next::otherWrite:
        ASSERT_TRUE(m_storage->insertItem(fileItem("/Docs/b.txt", "B1", "D1"), true));
        EXPECT_EQ(m_storage->keptCount(), 0u);
        break;
    case LearnedCase::Next::removal:
        ASSERT_TRUE(m_storage->deleteItemAtPath("/Docs/a.txt"));
        EXPECT_FALSE(m_storage->itemAtPath("/Docs/a.txt")) << "the kept entry id landed after the removal";
        break;
    case LearnedCase::Next::nothing: {
        // The storage's own retry: waited for by what the file holds, bounded well beyond its pause.
        const auto path = *m_disk / SQLitePureMetadataStorage::kDatabaseFileName;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_storage->keptCount() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(m_storage->keptCount(), 0u) << "the kept entry id never landed";
        // In the file, for another connection (the next start).
        m_storage.reset();
        auto reopened = SQLitePureMetadataStorage::create(path);
        ASSERT_TRUE(reopened) << reopened.error().message;
        EXPECT_EQ((*reopened)->itemAtPath("/Docs/a.txt")->entryID(), "E2");
        return;
    }
    }
    EXPECT_EQ(m_storage->keptCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FullDiskStorage, FullDiskLearnedItemTest,
                         ::testing::Values(LearnedCase{"Read", LearnedCase::Next::read},
                                           LearnedCase{"OtherWrite", LearnedCase::Next::otherWrite},
                                           LearnedCase{"Removal", LearnedCase::Next::removal},
                                           LearnedCase{"Retry", LearnedCase::Next::nothing}),
                         [](const auto& info) { return std::string(info.param.name); });
