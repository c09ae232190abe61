// The upload engine's repositories in a real upload database file: rows as stored and read back (absent
// ids as NULL, unknown texts, date texts, the chunked session), paths that differ only in case, the
// upgrade of an older database, the 20 recent uploads that rotate, and what survives a restart.
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "FileSystem/Transfers/Upload/UploadGatewayBuilder.h"

namespace {

using upload::Date;
using namespace std::chrono_literals;

Date at(double seconds) { return upload::dateFromSecondsSince1970(seconds); }
// 2024-01-02T03:04:05.678 GMT, exactly.
const Date kJanuarySecond = Date(std::chrono::milliseconds(1'704'164'645'678));

class UploadDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-upload-db-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string path() const { return (m_dir / UploadDatabaseMigrator::kFileName).string(); }
    std::shared_ptr<SQLiteDatabase> open()
    {
        auto database = UploadDatabaseMigrator::openAndMigrate(path());
        EXPECT_TRUE(database) << database.error().message;
        return database ? *database : nullptr;
    }
    std::vector<std::vector<std::optional<std::string>>> rows(SQLiteDatabase& database, const std::string& sql, int columns)
    {
        auto statement = database.prepare(sql);
        EXPECT_TRUE(statement);
        auto result = (*statement)->rows<std::vector<std::optional<std::string>>>([columns](sqlite3_stmt* row) {
            std::vector<std::optional<std::string>> values;
            for (int i = 0; i < columns; ++i)
                values.push_back(SQLiteStatement::text(row, i));
            return values;
        });
        EXPECT_TRUE(result);
        return result ? *result : std::vector<std::vector<std::optional<std::string>>>{};
    }

    std::filesystem::path m_dir;
};

upload::PreparedUpload prepared(std::string id, std::string cloudPath)
{
    upload::PreparedUpload row;
    row.id = std::move(id);
    row.cloudPath = std::move(cloudPath);
    row.versionPath = "/cache/" + row.id;
    row.attributes = upload::FileAttributes{kJanuarySecond, 1234, upload::kFileTypeRegular};
    row.status = upload::PreparedUploadStatus::ready;
    return row;
}

}  // namespace

TEST_F(UploadDatabaseTest, RowsAreStoredAsTheTablesSayAndReadBackAfterARestart)
{
    auto database = open();
    ASSERT_TRUE(database);
    {
        UploadRepositoryGroup group(database);
        auto plain = prepared("U1", "/Docs/plain.txt");
        ASSERT_TRUE(group.preparedUploads()->save(plain));
        auto resumable = prepared("U2", "/Docs/big.bin");
        resumable.entryId = "E-7", resumable.groupId = "G-1";
        resumable.chunkedSession = upload::ChunkedUploadSession{"upload-3", 40'000, 7, {1, 2, 3}};
        ASSERT_TRUE(group.preparedUploads()->save(resumable));
        ASSERT_TRUE(group.skippedFiles()->save(upload::SkippedFile{"/Docs/Skipped.txt", at(1000.5), upload::SkipReason::fileIsTooLarge}));
        ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{"/Docs/Recent.txt", at(2000.25), "E-9"}));
        ASSERT_TRUE(group.uploadingFiles()->save(upload::UploadingFile{"/Docs/big.bin", upload::UploadingFileStatus::started, 10, 5}));

        // The stored form: absent ids are NULL, dates are GMT texts with milliseconds, status and reason by name.
        auto stored = rows(*database, "SELECT uuid, status, modifiedDate, fileSize, entryId, GroupID, chunkedSession FROM PreparedUploads ORDER BY uuid", 7);
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0], (std::vector<std::optional<std::string>>{"U1", "ready", "2024-01-02T03:04:05.678", "1234",
                                                                       std::nullopt, std::nullopt, std::nullopt}));
        EXPECT_EQ(stored[1][4], "E-7");
        EXPECT_EQ(stored[1][5], "G-1");
        EXPECT_EQ(rows(*database, "SELECT lowercasedPath, path, reason, timestamp FROM SkippedFiles", 4),
                  (std::vector<std::vector<std::optional<std::string>>>{
                      {"/docs/skipped.txt", "/Docs/Skipped.txt", "fileIsTooLarge", "1970-01-01T00:16:40.500"}}));
    }
    database.reset();

    // A new daemon: the three tables are read back, the files being uploaded are gone.
    auto reopened = open();
    ASSERT_TRUE(reopened);
    UploadRepositoryGroup group(reopened);
    auto plain = group.preparedUploads()->find("U1");
    ASSERT_TRUE(plain && *plain);
    EXPECT_EQ(**plain, prepared("U1", "/Docs/plain.txt"));
    auto resumable = group.preparedUploads()->find("U2");
    ASSERT_TRUE(resumable && *resumable);
    EXPECT_EQ((*resumable)->entryId, "E-7");
    EXPECT_EQ((*resumable)->groupId, "G-1");
    EXPECT_EQ((*resumable)->chunkedSession, (upload::ChunkedUploadSession{"upload-3", 40'000, 7, {1, 2, 3}}));
    EXPECT_EQ(*group.skippedFiles()->findAll(),
              (std::vector<upload::SkippedFile>{{"/Docs/Skipped.txt", at(1000.5), upload::SkipReason::fileIsTooLarge}}));
    auto recent = group.recentlyUploaded()->findAll();
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->size(), 1u);
    EXPECT_EQ((*recent)[0].path, "/Docs/Recent.txt");
    EXPECT_EQ((*recent)[0].timestamp, at(2000.25));
    EXPECT_EQ((*recent)[0].entryId, "E-9");
    EXPECT_TRUE(group.uploadingFiles()->findAll()->empty());
}

// A restart sends a path's versions in the order the prepared uploads are read back: the order they were
// prepared in, whatever their ids, also after a later save of one (ready, moved, its entry changed), and
// with the daemon's batched writes as with single ones.
TEST_F(UploadDatabaseTest, PreparedUploadsReadBackInTheOrderTheyWerePrepared)
{
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "single writes");
        auto database = open();
        ASSERT_TRUE(database);
        const std::vector<std::string> expected{"U3", "U1", "U4"};
        auto ids = [](const Expected<std::vector<upload::PreparedUpload>>& all) {
            std::vector<std::string> found;
            for (const auto& row : all.value_or(std::vector<upload::PreparedUpload>{}))
                found.push_back(row.id);
            return found;
        };
        {
            UploadRepositoryGroup group(database, batched);
            auto uploads = group.preparedUploads();
            auto third = prepared("U3", "/Docs/b3.bin");
            third.status = upload::PreparedUploadStatus::pending;
            ASSERT_TRUE(uploads->save(third));
            ASSERT_TRUE(uploads->save(prepared("U1", "/Docs/b3.bin")));
            ASSERT_TRUE(uploads->save(prepared("U2", "/Docs/other.txt")));
            third.cloudPath = "/Docs/data4.bin", third.status = upload::PreparedUploadStatus::ready, third.entryId = "E-1";
            ASSERT_TRUE(uploads->save(third));
            ASSERT_TRUE(uploads->remove(prepared("U2", "/Docs/other.txt")));
            ASSERT_TRUE(uploads->save(prepared("U4", "/Docs/b3.bin")));
            EXPECT_EQ(ids(uploads->findAll()), expected);
        }
        database.reset();
        auto reopened = open();
        ASSERT_TRUE(reopened);
        UploadRepositoryGroup group(reopened, batched);
        auto all = group.preparedUploads()->findAll();
        EXPECT_EQ(ids(all), expected);
        ASSERT_TRUE(all && all->size() == 3u);
        EXPECT_EQ((*all)[0].cloudPath, "/Docs/data4.bin");
        EXPECT_EQ((*all)[0].entryId, "E-1");
        for (const auto& row : *all)
            ASSERT_TRUE(group.preparedUploads()->remove(row));
    }
}

TEST_F(UploadDatabaseTest, UnknownTextsAndUnreadableDatesFallBack)
{
    auto database = open();
    ASSERT_TRUE(database);
    ASSERT_TRUE(database->execute(
        "INSERT INTO PreparedUploads (uuid, cloudPath, versionPath, status, modifiedDate, fileSize, fileType) "
        "VALUES ('U', '/a', '/v', 'exploded', 'not a date', 5, 'NSFileTypeRegular');"
        "INSERT INTO SkippedFiles VALUES ('/b', '/b', 'cosmicRays', '2024-01-02T03:04:05.678');"
        "INSERT INTO RecentlyUploaded VALUES ('/c', '/c', 'E', '2024-13-45T99:00:00.000');"));
    const auto before = std::chrono::system_clock::now();
    UploadRepositoryGroup group(database);
    auto row = group.preparedUploads()->find("U");
    const auto after = std::chrono::system_clock::now();
    ASSERT_TRUE(row && *row);
    EXPECT_EQ((*row)->status, upload::PreparedUploadStatus::pending);
    EXPECT_GE((*row)->attributes.modifiedDate, before);
    EXPECT_LE((*row)->attributes.modifiedDate, after);
    auto skipped = group.skippedFiles()->findAll();
    ASSERT_EQ(skipped->size(), 1u);
    EXPECT_EQ((*skipped)[0].reason, upload::SkipReason::unknown);
    EXPECT_EQ((*skipped)[0].timestamp, kJanuarySecond);
    EXPECT_GE((*group.recentlyUploaded()->findAll())[0].timestamp, before);
}

TEST_F(UploadDatabaseTest, PathsThatDifferOnlyInCaseKeepOneRow)
{
    auto database = open();
    ASSERT_TRUE(database);
    UploadRepositoryGroup group(database);
    ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{"/Shared/A.txt", at(10), "E-1"}));
    ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{"/shared/a.TXT", at(20), "E-2"}));
    EXPECT_EQ(rows(*database, "SELECT path, entryId FROM RecentlyUploaded", 2),
              (std::vector<std::vector<std::optional<std::string>>>{{"/shared/a.TXT", "E-2"}}));
}

TEST_F(UploadDatabaseTest, AnOlderDatabaseIsUpgradedAndCaseTwinsCollapse)
{
    {
        auto opened = SQLiteDatabase::open(path(), SQLiteDatabase::kSharedConnectionFlags);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(SQLiteMigrator({UploadDatabaseMigrator::migrations()[0]}).migrate(**opened));
        ASSERT_TRUE((*opened)->execute("INSERT INTO RecentlyUploaded VALUES ('/Docs/A.txt', 'E-1', '2024-01-01T00:00:00.000');"
                                       "INSERT INTO RecentlyUploaded VALUES ('/docs/a.txt', 'E-2', '2024-01-02T00:00:00.000');"
                                       "INSERT INTO PreparedUploads VALUES ('U', '/x', '/v', 'ready', '2024-01-01T00:00:00.000', 1, 't', NULL);"));
    }
    auto database = open();
    ASSERT_TRUE(database);
    EXPECT_EQ(rows(*database, "SELECT lowercasedPath FROM RecentlyUploaded", 1).size(), 1u);
    UploadRepositoryGroup group(database);
    auto row = group.preparedUploads()->find("U");
    ASSERT_TRUE(row && *row);
    EXPECT_FALSE((*row)->groupId);
    EXPECT_FALSE((*row)->chunkedSession);
    EXPECT_EQ(*SQLiteMigrator::currentVersion(*database), 4);
}

TEST_F(UploadDatabaseTest, TwentyRecentUploadsRotateOldestFirstAlsoAfterARestart)
{
    auto path = [](int i) { return "/Docs/f" + std::to_string(i) + ".txt"; };
    {
        auto database = open();
        ASSERT_TRUE(database);
        UploadRepositoryGroup group(database);
        for (int i = 1; i <= 20; ++i)
            ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{path(i), at(i), "E"}));
        ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{path(21), at(21), "E"}));
        auto kept = group.recentlyUploaded()->findAll();
        EXPECT_EQ(kept->size(), 20u);
        EXPECT_FALSE(*group.recentlyUploaded()->find(upload::RecentUpload{path(1), {}, ""}.id()));
        // A path already kept is replaced; nothing is removed.
        ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{path(5), at(50), "E-new"}));
        EXPECT_EQ(group.recentlyUploaded()->findAll()->size(), 20u);
    }
    auto database = open();
    ASSERT_TRUE(database);
    UploadRepositoryGroup group(database);
    ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{path(22), at(22), "E"}));
    auto kept = group.recentlyUploaded()->findAll();
    ASSERT_EQ(kept->size(), 20u);
    // After the restart the age order comes from the timestamps: f2 was the oldest, f5 was saved anew.
    EXPECT_FALSE(*group.recentlyUploaded()->find(upload::RecentUpload{path(2), {}, ""}.id()));
    EXPECT_TRUE(*group.recentlyUploaded()->find(upload::RecentUpload{path(3), {}, ""}.id()));
    ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{path(23), at(23), "E"}));
    ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{path(24), at(24), "E"}));
    ASSERT_TRUE(group.recentlyUploaded()->save(upload::RecentUpload{path(25), at(25), "E"}));
    EXPECT_TRUE(*group.recentlyUploaded()->find(upload::RecentUpload{path(5), {}, ""}.id()));
    EXPECT_FALSE(*group.recentlyUploaded()->find(upload::RecentUpload{path(6), {}, ""}.id()));
}
