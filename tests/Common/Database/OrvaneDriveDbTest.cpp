// The older per-drive upload-queue database on real files: creation of a missing file, listing in entry-id
// order with paths made composed, removal by version path, and no connection after closing.
#include <filesystem>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "Common/Database/OrvaneDriveDb.h"

namespace {

// Works on a file in a folder of its own for each test, because queue() opens the same path
// through a second connection and an in-memory database could not be reached that way.
class OrvaneDriveDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() /
                 ("orvane-drivedb-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // The file keeps the name the class itself defines, so the tests follow if that name changes.
    std::filesystem::path dbPath() const { return m_root / OrvaneDriveDb::kFileName; }

    // Queues rows as an older release did, through its own connection.
    void queue(const std::vector<std::array<const char*, 4>>& rows)
    {
        // Makes no table, so an OrvaneDriveDb must have created the file before rows are queued.
        // The handle is closed at the end, before the test opens the database again.
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &handle), SQLITE_OK);
        for (const auto& row : rows) {
            sqlite3_stmt* statement = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(handle,
                                         "INSERT INTO OrvaneUploadQueue (FileID, filePath, CurrentVersionPath, "
                                         "VersionModifiedDate) VALUES (?, ?, ?, ?)",
                                         -1, &statement, nullptr),
                      SQLITE_OK);
            // SQLite counts parameters from 1, hence index + 1. A null entry is left unbound,
            // which stores NULL and gives the row without a path.
            for (int index = 0; index < 3; ++index) {
                if (row[index])
                    sqlite3_bind_text(statement, index + 1, row[index], -1, SQLITE_TRANSIENT);
            }
            // The date is written as text so that the four fields share one type; "20.5" is bound
            // as the number 20.5. This field must not be null.
            sqlite3_bind_double(statement, 4, std::stod(row[3]));
            EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
            sqlite3_finalize(statement);
        }
        sqlite3_close(handle);
    }

    std::filesystem::path m_root;
};

}  // namespace

TEST_F(OrvaneDriveDbTest, MissingFileIsCreatedWithAnEmptyQueue)
{
    // The constructor already opens the file and creates it, so no further call is needed before
    // the queue is listed.
    OrvaneDriveDb database(dbPath());
    EXPECT_TRUE(std::filesystem::exists(dbPath()));
    auto files = database.getAllFilesToUpload();
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->empty());
    // A second opening finds the file.
    OrvaneDriveDb again(dbPath());
    EXPECT_TRUE(again.openOrvaneDriveDb(dbPath()));
}

TEST_F(OrvaneDriveDbTest, ListsByEntryIdWithComposedPathsAndRemovesByVersionPath)
{
    { OrvaneDriveDb create(dbPath()); }
    // The row for "b" goes in before "a", so the expected order cannot be the order of insertion.
    // The path of "a" spells its last letter as e plus a combining accent (CC 81), and "c" has no
    // path.
    queue({{"b", "/Work/b.txt", "/cache/v-b", "20.5"},
           {"a", "/Work/Cafe\xCC\x81.txt", "/cache/v-a", "10.25"},
           {"c", nullptr, "/cache/v-c", "1"}});

    OrvaneDriveDb database(dbPath());
    auto files = database.getAllFilesToUpload();
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 3u);
    EXPECT_EQ((*files)[0].m_entryID, "a");
    // The two characters have become the single composed letter, bytes C3 A9.
    EXPECT_EQ((*files)[0].m_path, "/Work/Caf\xC3\xA9.txt");
    EXPECT_EQ((*files)[0].m_currentVersion, "/cache/v-a");
    // The insert names no group column, and the missing value reads as an empty string.
    EXPECT_EQ((*files)[0].m_groupID, "");
    EXPECT_EQ((*files)[0].m_modifiedDate, 10.25);
    EXPECT_EQ((*files)[1].m_entryID, "b");
    EXPECT_EQ((*files)[2], OrvaneDriveFile{}) << "a row without its path gives an empty record";

    // A path that is not queued counts as success and removes nothing, so all three rows are still
    // there.
    EXPECT_TRUE(database.removeFileVersionFromUploadCache("/cache/not-queued"));
    EXPECT_EQ(database.getAllFilesToUpload()->size(), 3u);
    EXPECT_TRUE(database.removeFileVersionFromUploadCache("/cache/v-a"));
    auto left = database.getAllFilesToUpload();
    ASSERT_EQ(left->size(), 2u);
    EXPECT_EQ((*left)[0].m_entryID, "b");

    // After closing, listing is an error and not an empty list, so a closed database cannot be
    // mistaken for an empty queue.
    database.closeDb();
    EXPECT_FALSE(database.getAllFilesToUpload());
    EXPECT_FALSE(database.removeFileVersionFromUploadCache("/cache/v-b"));
}

TEST_F(OrvaneDriveDbTest, UnreadableFileListsNothingAndNeverCrashes)
{
    std::filesystem::create_directories(dbPath());  // a folder where the file should be
    OrvaneDriveDb database(dbPath());
    auto files = database.getAllFilesToUpload();
    // Either an error or an empty list will do; no rows may be made up.
    EXPECT_TRUE(!files || files->empty());
}

TEST_F(OrvaneDriveDbTest, TakeOverRemovesOnlyTheAcceptedEntries)
{
    { OrvaneDriveDb create(dbPath()); }
    queue({{"a", "/W/a", "/cache/a", "1"}, {"b", "/W/b", "/cache/b", "2"}, {"c", nullptr, "/cache/c", "3"}});
    OrvaneDriveDb database(dbPath());
    std::vector<std::string> offered;
    // Returning true accepts an entry, which is then removed and counted. The path can be
    // dereferenced because the row without one is not offered, as the two offered paths show.
    auto taken = database.takeOverQueuedUploads([&](const OrvaneDriveFile& file) {
        offered.push_back(*file.m_path);
        return file.m_entryID == "a";
    });
    EXPECT_EQ(taken, 1u);
    EXPECT_EQ(offered, (std::vector<std::string>{"/W/a", "/W/b"}));
    auto left = database.getAllFilesToUpload();
    // Two stay: "b", which was refused, and "c", which was not offered.
    ASSERT_EQ(left->size(), 2u);
    EXPECT_EQ((*left)[0].m_entryID, "b");
}

TEST(OrvaneDriveFile, CurrentVersionMovesTheOlderSupportFolderName)
{
    OrvaneDriveFile file;
    // The older folder name stands in the path twice, so replacing just the first occurrence would
    // fail here.
    file.m_currentVersion = "/home/u/Library/Application Support/Orvane Drive/v/Library/Application Support/Orvane Drive";
    EXPECT_EQ(file.currentVersion(),
              "/home/u/Library/Application Support/OrvaneConnect/v/Library/Application Support/OrvaneConnect");
    file.m_currentVersion = "";
    EXPECT_EQ(file.currentVersion(), "");
}
