// The metadata database on a small disk that the test fills: a listing that cannot be stored leaves the
// database as it was (no renames, inserts or deletes of it half done), and goes in whole once space is back.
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
