// Repositories over a table of a real SQLite file: one full read then memory, replace on save, a failed
// first read retried on the next call, driver error texts, and the rotating repository's bounded size and
// age order rebuilt after a restart.
#include <algorithm>
#include <atomic>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "FileSystem/Metadata/Repositories/RotatingRepository.h"
#include "FileSystem/Metadata/Repositories/SQLRepository.h"
#include "FileSystem/Metadata/Repositories/SQLiteWriteBatch.h"
#include "FileSystem/Metadata/Repositories/ThreadSafeRepository.h"

namespace {

struct Upload {
    std::string id;
    std::string path;
    double date = 0;
    bool operator==(const Upload&) const = default;
};

// Raised once for each row turned into a model, whichever repository or connection reads it, so a
// test that counts sets it to zero first.
std::atomic<int> g_rowsRead{0};

// The row type that SQLRepository and SQLiteDriver are built on. Its functions prepare and bind
// statements but do not run them, so an error that shows only when a statement is stepped, such as
// a duplicate id, comes later from the caller.
struct UploadRow {
    using Model = Upload;
    Upload value;

    explicit UploadRow(const Upload& upload) : value(upload) {}
    Upload toEntity() const { return value; }
    static UploadRow fromStatement(sqlite3_stmt* row)
    {
        // Columns are taken by position: id 0, path 1, date 2. The SELECT lists below must keep
        // that order. A column without a value becomes an empty text or 0.
        ++g_rowsRead;
        return UploadRow(Upload{SQLiteStatement::text(row, 0).value_or(""), SQLiteStatement::text(row, 1).value_or(""),
                                SQLiteStatement::real(row, 2).value_or(0)});
    }
    static SQLiteResult<std::unique_ptr<SQLiteStatement>> find(SQLiteDatabase& database, const std::string& id)
    {
        auto statement = database.prepare("SELECT id, path, date FROM Uploads WHERE id = ?");
        if (statement)
            (void)(*statement)->bind(std::optional<std::string>(id));
        return statement;
    }
    static SQLiteResult<std::unique_ptr<SQLiteStatement>> findAll(SQLiteDatabase& database)
    {
        return database.prepare("SELECT id, path, date FROM Uploads");
    }
    SQLiteResult<std::unique_ptr<SQLiteStatement>> insert(SQLiteDatabase& database, bool replace) const
    {
        // With replace, a row of the same id is overwritten; without it the primary key refuses a
        // second one. The binds below carry no index, so they must follow the order of the
        // question marks.
        auto statement = database.prepare(replace ? "INSERT OR REPLACE INTO Uploads VALUES (?, ?, ?)"
                                                  : "INSERT INTO Uploads VALUES (?, ?, ?)");
        if (statement) {
            (void)(*statement)->bind(std::optional<std::string>(value.id));
            (void)(*statement)->bind(std::optional<std::string>(value.path));
            (void)(*statement)->bind(value.date);
        }
        return statement;
    }
    SQLiteResult<std::unique_ptr<SQLiteStatement>> remove(SQLiteDatabase& database) const
    {
        // The id alone picks the row, so a caller may pass an entity whose path and date do not
        // match the stored ones.
        auto statement = database.prepare("DELETE FROM Uploads WHERE id = ?");
        if (statement)
            (void)(*statement)->bind(std::optional<std::string>(value.id));
        return statement;
    }
};

class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep runs side by side apart; a folder left by an earlier
        // process with the same id is cleared below.
        m_root = std::filesystem::temp_directory_path() /
                 ("orvane-repositories-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        m_connection = connect();
    }
    void TearDown() override
    {
        // The connection is let go before its file is deleted.
        m_connection.reset();
        std::filesystem::remove_all(m_root);
    }
    // Opens one more connection to the same file. A repository on it starts with no memory, which
    // is how the tests stand in for a restart.
    std::shared_ptr<SQLiteDatabase> connect()
    {
        auto opened = SQLiteDatabase::open((m_root / "shared.db").string(), SQLiteDatabase::kSharedConnectionFlags);
        EXPECT_TRUE(opened);
        return std::shared_ptr<SQLiteDatabase>(std::move(*opened));
    }
    // Not part of SetUp, because one test needs the first read to meet a missing table.
    void createTable() { ASSERT_TRUE(m_connection->execute("CREATE TABLE Uploads (id TEXT PRIMARY KEY, path TEXT, date REAL)")); }
    std::shared_ptr<SQLRepository<UploadRow>> repository(std::shared_ptr<SQLiteDatabase> connection,
                                                         std::shared_ptr<SQLiteWriteBatch> batch = nullptr)
    {
        return std::make_shared<SQLRepository<UploadRow>>(std::make_shared<SQLiteDriver<UploadRow>>(std::move(connection)),
                                                          std::move(batch));
    }

    std::filesystem::path m_root;
    std::shared_ptr<SQLiteDatabase> m_connection;
};

}  // namespace

TEST_F(RepositoryTest, ReadsTheTableOnceAndReplacesOnSave)
{
    createTable();
    ASSERT_TRUE(m_connection->execute("INSERT INTO Uploads VALUES ('a', '/a', 1), ('b', '/b', 2)"));
    auto uploads = repository(m_connection);
    g_rowsRead = 0;
    // Asking for one id loads the whole table: both rows are read, not just the one that matches.
    EXPECT_EQ(*uploads->find("a"), (Upload{"a", "/a", 1}));
    EXPECT_EQ(g_rowsRead, 2);
    EXPECT_EQ(uploads->findAll()->size(), 2u);
    // The call itself succeeds; the dereferenced value is the empty optional that stands for an
    // unknown id.
    EXPECT_FALSE(*uploads->find("zz"));
    EXPECT_EQ(g_rowsRead, 2) << "later reads come from memory";

    ASSERT_TRUE(uploads->save(Upload{"a", "/a2", 5}));
    ASSERT_TRUE(uploads->remove(Upload{"b", "", 0}));
    // A new repository has to read the file, so this checks that the save and the removal reached
    // the table and not just the memory of the first one.
    auto again = repository(connect());
    auto all = again->findAll();
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (std::vector<Upload>{{"a", "/a2", 5}}));
}

TEST_F(RepositoryTest, FailedFirstReadIsRetriedAndErrorsNameTheOperation)
{
    // The table does not exist yet, so the SELECT cannot even be prepared. The error has to come
    // through the wrapper unchanged.
    auto uploads = std::make_shared<ThreadSafeRepository<Upload>>(repository(m_connection));
    auto missing = uploads->find("abc");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message.rfind("Fetch failed: ", 0), 0u) << missing.error().message;
    auto saved = uploads->save(Upload{"x", "/x", 1});
    ASSERT_FALSE(saved);

    createTable();
    ASSERT_TRUE(uploads->save(Upload{"x", "/x", 1})) << "the table is read again, not taken as empty";
    EXPECT_EQ(uploads->findAll()->size(), 1u);

    // The driver is used directly because the repository would answer from its memory and never
    // notice the dropped table.
    SQLiteDriver<UploadRow> driver(m_connection);
    ASSERT_TRUE(m_connection->execute("DROP TABLE Uploads"));
    auto query = driver.find("abc");
    ASSERT_FALSE(query);
    EXPECT_EQ(query.error().errorDescription().rfind("Query for abc failed: ", 0), 0u);
    EXPECT_EQ((SQLiteDriverError{SQLiteDriverError::Kind::queryingFailed, "abc", {SQLiteErrorKind::step, "boom"}}).errorDescription(),
              "Query for abc failed: boom");
    EXPECT_EQ((SQLiteDriverError{SQLiteDriverError::Kind::updatingFailed, "", {SQLiteErrorKind::step, "boom"}}).errorDescription(),
              "Update failed: boom");
}

TEST_F(RepositoryTest, RotatingRepositoryKeepsTheNewestAndRebuildsAgeAfterRestart)
{
    createTable();
    // Age for rows read from the table: the smaller date is the older row. Rows saved during a run
    // are aged by the order of their saves instead.
    auto byDate = [](const Upload& a, const Upload& b) { return a.date < b.date; };
    {
        RotatingRepository<Upload> recent(3, byDate, repository(m_connection));
        // Dates fall as saves go on: u0 has 10, u1 has 9, u2 has 8. Age by save and age by date
        // therefore pick different rows to drop, u0 or u2.
        for (int index = 0; index < 3; ++index)
            ASSERT_TRUE(recent.save(Upload{"u" + std::to_string(index), "/p", 10.0 - index}));
        // An existing id keeps its age and removes nothing.
        ASSERT_TRUE(recent.save(Upload{"u1", "/changed", 9}));
        EXPECT_EQ(recent.findAll()->size(), 3u);
        // A fourth id exceeds the limit of 3, so u0 goes although its date is the latest of the
        // first three. The table keeps u1, u2 and u3.
        ASSERT_TRUE(recent.save(Upload{"u3", "/p", 20}));
        EXPECT_FALSE(*recent.find("u0")) << "the first saved is the oldest in this run";
    }
    // After a restart the order comes from the dates: u2 (8) is now the oldest.
    RotatingRepository<Upload> restarted(3, byDate, repository(connect()));
    ASSERT_TRUE(restarted.save(Upload{"u4", "/p", 30}));
    auto all = restarted.findAll();
    ASSERT_TRUE(all);
    std::vector<std::string> ids;
    for (const auto& upload : *all)
        ids.push_back(upload.id);
    // Sorted so that the check does not depend on the order findAll returns.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"u1", "u3", "u4"}));
}

// Two repositories of one connection batch their writes: the memory changes at once, a burst queued while
// the database is busy goes in one transaction, everything is in the file for the next start once the
// batch is flushed or gone, and a write the table refuses is told and keeps none of the others out.
TEST_F(RepositoryTest, BatchedWritesCommitTogetherAndAreAllThereAfterARestart)
{
    createTable();
    std::vector<std::string> failures;
    // The callback writes to a local vector, which is declared before the batch so that it
    // outlives it. The vector is read only after the batch is gone.
    auto batch = SQLiteWriteBatch::create(m_connection, [&failures](const Error& error, std::size_t) { failures.push_back(error.message); });
    auto first = repository(m_connection, batch);
    auto second = repository(m_connection, batch);
    // Another connection holds the write lock: the batch's commit waits, the writes queue meanwhile.
    auto other = connect();
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for its first write and
    // hold nobody up.
    ASSERT_TRUE(other->execute("BEGIN IMMEDIATE TRANSACTION"));
    std::vector<Upload> expected;
    for (int index = 0; index < 40; ++index) {
        Upload a{"a" + std::to_string(index), "/a", static_cast<double>(index)};
        Upload b{"b" + std::to_string(index), "/b", static_cast<double>(index)};
        ASSERT_TRUE(first->save(a));
        ASSERT_TRUE(second->save(b));
        // Half of the first repository's rows are removed right after their save, so both writes
        // of a row may sit in one queue and must keep their order. That leaves 20 + 40 = 60 rows.
        if (index % 2 == 0) {
            ASSERT_TRUE(first->remove(a));
        } else {
            expected.push_back(a);
        }
        expected.push_back(b);
    }
    EXPECT_EQ(first->findAll()->size() + second->findAll()->size(), expected.size()) << "the memory changes at once";
    ASSERT_TRUE(other->execute("COMMIT TRANSACTION"));
    batch->flush();
    // 100 writes were made. One commit may have started with the earliest of them before the rest
    // queued up, hence two and not one.
    EXPECT_LE(batch->commitCount(), 2u);
    auto stored = repository(connect())->findAll();
    ASSERT_TRUE(stored);
    auto byId = [](const Upload& x, const Upload& y) { return x.id < y.id; };
    std::sort(expected.begin(), expected.end(), byId);
    std::sort(stored->begin(), stored->end(), byId);
    EXPECT_EQ(*stored, expected);

    // RAISE(ABORT) undoes the refused statement but leaves the transaction open, so the other
    // writes in it can still commit.
    ASSERT_TRUE(m_connection->execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON Uploads WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The save succeeds because it only changes the memory and queues the write; the refusal
    // arrives later through the callback.
    ASSERT_TRUE(first->save(Upload{"bad", "/bad", 1}));
    ASSERT_TRUE(second->save(Upload{"good", "/good", 1}));
    // The last holder of the batch commits what it still has.
    first.reset();
    second.reset();
    batch.reset();
    // The first repository's memory had held the bad row, so only a fresh read shows what the
    // table took.
    auto again = repository(connect());
    EXPECT_TRUE(*again->find("good"));
    EXPECT_FALSE(*again->find("bad"));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("refused"), std::string::npos) << failures[0];
}
