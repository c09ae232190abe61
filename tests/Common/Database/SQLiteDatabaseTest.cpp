// The project's SQLite layer on real files: the two path functions, execution, preparing, binding in
// order, every non-row answer reported as an error, the busy time-out between two connections, and
// transactions for bodies of either error type.
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <atomic>
#include <sqlite3.h>
#include <sys/stat.h>

#include "Common/Database/SQLiteDatabase.h"
#include "tests/support/WaitFor.h"

namespace {

// Each test has a folder of its own for those that need a file, such as the ones with two
// connections; the others open an in-memory database.
class SQLiteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() /
                 ("orvane-sqlite-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Returns column 0 of each row as text, with "<null>" standing for NULL so that it differs
    // from an empty text. The query must prepare and run, since the results are dereferenced
    // whatever the expectations say.
    static std::vector<std::string> texts(SQLiteDatabase& database, const std::string& sql)
    {
        auto statement = database.prepare(sql);
        EXPECT_TRUE(statement) << statement.error().errorDescription();
        auto rows = (*statement)->rows<std::string>(
            [](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or("<null>"); });
        EXPECT_TRUE(rows);
        return *rows;
    }

    std::filesystem::path m_root;
};

}  // namespace

TEST_F(SQLiteDatabaseTest, InMemoryDatabaseCarriesBothPathFunctions)
{
    auto database = SQLiteDatabase::open(std::nullopt);
    ASSERT_TRUE(database);
    // SQLite's built-in lower() changes just ASCII letters by default, so the Ä would stay as it
    // is without this function.
    EXPECT_EQ(texts(**database, "SELECT apple_lower('ÄBC')"), std::vector<std::string>{"äbc"});
    // The letter e followed by the combining accent CC 81 becomes the one character C3 A9, so two
    // spellings of a name compare equal.
    EXPECT_EQ(texts(**database, "SELECT precomposed_string_with_canonical_mapping('e\xCC\x81')"),
              std::vector<std::string>{"\xC3\xA9"});
    // Null in gives null out, as with SQLite's own text functions.
    EXPECT_EQ(texts(**database, "SELECT apple_lower(NULL)"), std::vector<std::string>{"<null>"});
}

TEST_F(SQLiteDatabaseTest, ExecuteRunsStatementsUntilTheFirstFailure)
{
    auto database = SQLiteDatabase::open((m_root / "x.db").string());
    ASSERT_TRUE(database);
    // No transaction surrounds the text, so each statement takes effect on its own: the row 'a'
    // stays although the third statement fails.
    auto result = (*database)->execute("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a'); INSERT INTO nope VALUES (1);");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, SQLiteErrorKind::execute);
    EXPECT_NE(result.error().errorDescription().find("no such table: nope"), std::string::npos);
    EXPECT_EQ(texts(**database, "SELECT v FROM t"), std::vector<std::string>{"a"});
    EXPECT_EQ(result.error().toError().domain, "OrvaneDriveFS.SQLiteError");
    // The converted error carries the number of the kind, here execute, and not SQLite's own
    // result code.
    EXPECT_EQ(result.error().toError().code, 4);
}

TEST_F(SQLiteDatabaseTest, PrepareFailuresNameTheText)
{
    auto database = SQLiteDatabase::open(std::nullopt);
    ASSERT_TRUE(database);
    // SQLite accepts an empty text and hands back no statement without an error, so the layer has
    // to refuse it. With no text to name, the message says "Unknown error occurred" in its place.
    auto empty = (*database)->prepare("");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().errorDescription(), "Unknown error occurred statement could not be prepared");
    auto wrong = (*database)->prepare("SELEC 1");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().errorDescription(), "SELEC 1 statement could not be prepared");
}

TEST_F(SQLiteDatabaseTest, BindsInOrderAndReportsTheFailingPosition)
{
    auto database = SQLiteDatabase::open(std::nullopt);
    ASSERT_TRUE(database);
    ASSERT_TRUE((*database)->execute("CREATE TABLE t (a, b, c)"));
    auto statement = (*database)->prepare("INSERT INTO t VALUES (?, ?, ?)");
    ASSERT_TRUE(statement);
    auto& insert = **statement;
    // No position is given: each successful bind takes the next one, starting at 1.
    ASSERT_TRUE(insert.bind(std::optional<std::string>("one")));
    ASSERT_TRUE(insert.bind(std::int64_t{2}));
    ASSERT_TRUE(insert.bind(std::optional<std::string>()));
    // The statement has three parameters, so the fourth bind fails; the message gives the value
    // and then the position, here both 4.
    auto fourth = insert.bind(std::int64_t{4});
    ASSERT_FALSE(fourth);
    EXPECT_EQ(fourth.error().errorDescription(), "Binding 4 for 4 failed");
    // The position is 4 again, so a failed bind does not move on.
    auto nullFourth = insert.bind(std::optional<std::string>());
    EXPECT_EQ(nullFourth.error().errorDescription(), "Binding NULL for 4 failed");
    EXPECT_EQ(insert.boundParameters(), 3);
    ASSERT_TRUE(insert.stepDone());
    // Joining with a null makes the whole result null, hence the ifnull for c: 'one', 2 and '-'
    // give "one2-".
    EXPECT_EQ(texts(**database, "SELECT a || b || ifnull(c, '-') FROM t"), std::vector<std::string>{"one2-"});
    // Reuse: every parameter is bound again from position 1.
    insert.reset();
    ASSERT_TRUE(insert.bind(std::optional<std::string>("x")));
    ASSERT_TRUE(insert.bind(2.5));
    ASSERT_TRUE(insert.bind(std::optional<std::string>("z")));
    ASSERT_TRUE(insert.stepDone());
    EXPECT_EQ(texts(**database, "SELECT count(*) FROM t"), std::vector<std::string>{"2"});
}

TEST_F(SQLiteDatabaseTest, AFailingStepIsAnErrorNeverNoRows)
{
    auto database = SQLiteDatabase::open(std::nullopt);
    ASSERT_TRUE(database);
    ASSERT_TRUE((*database)->execute("CREATE TABLE t (v INTEGER PRIMARY KEY)"));
    // The argument is the smallest signed 64-bit integer, whose absolute value is one more than
    // the largest. Preparing therefore succeeds and the failure first appears when the statement
    // runs.
    auto statement = (*database)->prepare("SELECT abs(-9223372036854775807 - 1)");  // integer overflow at step
    ASSERT_TRUE(statement);
    // The row function would give 1 for any row, but no row is reached; an empty list here would
    // hide the failure.
    auto rows = (*statement)->rows<int>([](sqlite3_stmt*) { return 1; });
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().kind, SQLiteErrorKind::step);
    ASSERT_TRUE((*database)->execute("INSERT INTO t VALUES (1)"));
    auto duplicate = (*database)->prepare("INSERT INTO t VALUES (1)");
    auto stepped = (*duplicate)->stepDone();
    ASSERT_FALSE(stepped);
    // The error's code is SQLite's result code, so a caller can tell a constraint from other
    // failed steps.
    EXPECT_EQ(stepped.error().code, SQLITE_CONSTRAINT);
}

TEST_F(SQLiteDatabaseTest, ASecondWriterWaitsForTheFirstInsteadOfFailingBusy)
{
    const std::string path = (m_root / "busy.db").string();
    auto first = SQLiteDatabase::open(path);
    auto second = SQLiteDatabase::open(path);
    ASSERT_TRUE(first && second);
    // Both connections wait out another's lock for the busy time-out.
    EXPECT_EQ(texts(**second, "PRAGMA busy_timeout"), std::vector<std::string>{std::to_string(SQLiteDatabase::kBusyTimeout.count())});
    ASSERT_TRUE((*first)->execute("CREATE TABLE t (v INTEGER)"));
    // IMMEDIATE takes the write lock at once, so the second connection is sure to meet it when it
    // writes.
    ASSERT_TRUE((*first)->execute("BEGIN IMMEDIATE TRANSACTION; INSERT INTO t VALUES (1);"));
    // The first commits only once the second has met its lock: the second's waits are counted (each one
    // SQLite's own 1 ms sleep, as many as the busy time-out allows).
    std::atomic<int> waits{0};
    sqlite3_busy_handler(
        (*second)->handle(),
        [](void* context, int count) -> int {
            ++*static_cast<std::atomic<int>*>(context);
            sqlite3_sleep(1);
            // A result other than 0 tells SQLite to try again; count is the number of earlier
            // calls for the same lock, so the handler gives up in the end.
            return count < static_cast<int>(SQLiteDatabase::kBusyTimeout.count());
        },
        &waits);
    // The first transaction has to end on another thread, because this one is held inside the
    // second's write. If no wait is seen in time, the rollback still frees the lock.
    std::thread committer([&] {
        if (waitFor([&] { return waits.load() > 0; }))
            (void)(*first)->execute("COMMIT TRANSACTION");
        else
            (void)(*first)->execute("ROLLBACK TRANSACTION");
    });
    auto written = (*second)->transaction<void>([&]() { return (*second)->execute("INSERT INTO t VALUES (2)"); });
    // Joined before the assertion below, which may leave the test: destroying a thread that is
    // still joinable would end the whole process.
    committer.join();
    EXPECT_GT(waits.load(), 0) << "the second writer never met the first one's lock";
    ASSERT_TRUE(written) << written.error().errorDescription();
    // Both rows count: 1 from the committed first transaction and 2 from the writer that waited.
    EXPECT_EQ(texts(**second, "SELECT count(*) FROM t"), std::vector<std::string>{"2"});
}

TEST_F(SQLiteDatabaseTest, TransactionRollsBackAFailedBody)
{
    auto database = SQLiteDatabase::open((m_root / "tx.db").string());
    ASSERT_TRUE(database);
    ASSERT_TRUE((*database)->execute("CREATE TABLE t (v INTEGER)"));
    // The first insert succeeds and the second names a table that does not exist. The returned
    // error makes the transaction roll back, so the count is 0 and not 1.
    auto failed = (*database)->transaction<void>([&]() -> SQLiteResult<void> {
        (void)(*database)->execute("INSERT INTO t VALUES (1)");
        return (*database)->execute("INSERT INTO missing VALUES (1)");
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(texts(**database, "SELECT count(*) FROM t"), std::vector<std::string>{"0"});
}

TEST_F(SQLiteDatabaseTest, PrepareBindsItsValuesInOrderAndStopsAtTheFirstFailure)
{
    auto database = SQLiteDatabase::open(std::nullopt);
    ASSERT_TRUE(database);
    ASSERT_TRUE((*database)->execute("CREATE TABLE t (a, b, c, d)"));
    // The values after the text are bound in order from position 1. An optional without a value
    // becomes NULL, and one with a value binds as that value.
    auto insert = (*database)->prepare("INSERT INTO t VALUES (?, ?, ?, ?)", std::string("one"), std::int64_t{2},
                                       std::optional<std::int64_t>(), std::optional<std::int64_t>(7));
    ASSERT_TRUE(insert);
    EXPECT_EQ((*insert)->boundParameters(), 4);
    ASSERT_TRUE((*insert)->stepDone());
    // quote() shows the kind as well as the value: the text has quotes, the numbers have none, and
    // null is written as NULL.
    EXPECT_EQ(texts(**database, "SELECT quote(a) || quote(b) || quote(c) || quote(d) FROM t"),
              std::vector<std::string>{"'one'2NULL7"});
    // One parameter and two values: 1 binds, then "two" has no position 2 to go to. The caller
    // gets that error in place of a statement.
    auto surplus = (*database)->prepare("SELECT ?", std::int64_t{1}, std::string("two"));
    ASSERT_FALSE(surplus);
    EXPECT_EQ(surplus.error().errorDescription(), "Binding two for 2 failed");
}

// A body that fails with the project's Error: its error passes on unchanged after the rollback; the
// layer's own failures (here a begin inside an open transaction) become Errors of the layer's domain.
TEST_F(SQLiteDatabaseTest, StatusTransactionRollsBackAndReportsTheLayersFailuresAsErrors)
{
    auto database = SQLiteDatabase::open((m_root / "status.db").string());
    ASSERT_TRUE(database);
    auto& connection = **database;
    ASSERT_TRUE(connection.execute("CREATE TABLE t (v INTEGER)"));
    // The body answers with a Status, so its error and those of the transaction itself come back
    // in one type.
    auto failed = connection.transaction([&]() -> Status {
        (void)connection.execute("INSERT INTO t VALUES (1)");
        return makeUnexpected(Error::make("test", 9, "sealing failed"));
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, 9);
    EXPECT_EQ(texts(connection, "SELECT count(*) FROM t"), std::vector<std::string>{"0"});

    // The inner begin fails because a transaction is already open. The outer body returns that
    // error and is itself undone, which the next transaction relies on: it could not begin if one
    // were still open.
    auto nested = connection.transaction([&]() -> Status {
        return connection.transaction([&]() -> Status { return {}; });
    });
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().domain, "OrvaneDriveFS.SQLiteError");
    EXPECT_EQ(nested.error().code, static_cast<int>(SQLiteErrorKind::execute));
    ASSERT_TRUE(connection.transaction([&]() -> Status {
        auto inserted = connection.execute("INSERT INTO t VALUES (2)");
        // An SQLite failure has its own type and must be converted before the body can return it
        // as a Status.
        return inserted ? Status() : makeUnexpected(inserted.error().toError());
    }));
    // Just the row with 2 is there; the failed bodies left nothing behind.
    EXPECT_EQ(texts(connection, "SELECT count(*) FROM t"), std::vector<std::string>{"1"});
}

// A database holds the user's data: a new database file, and the journal SQLite makes beside it, are the
// user's alone, whatever the process's umask; a file made readable by others before is made private when
// it is opened.
TEST_F(SQLiteDatabaseTest, DatabaseFilesArePrivateToTheUser)
{
    // The wide mask also catches the set-id and sticky bits. A file that is missing gives 0, which
    // cannot pass for 0600.
    auto mode = [](const std::filesystem::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    const auto fresh = m_root / "Drives.db";
    // Under this umask a file made with SQLite's usual mode would be readable by others, so 0600
    // must come from the layer. The umask belongs to the whole process and is therefore put back
    // at the end.
    mode_t previous = ::umask(022);
    {
        auto database = SQLiteDatabase::open(fresh.string());
        ASSERT_TRUE(database);
        ASSERT_TRUE((*database)->execute("PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1)"));
        EXPECT_EQ(mode(fresh), 0600u);
        // Checked while the connection is open, because SQLite normally deletes the log when the
        // last connection closes.
        EXPECT_EQ(mode(m_root / "Drives.db-wal"), 0600u);
    }
    const auto older = m_root / "OrvaneLocalBackup.db";
    { auto database = SQLiteDatabase::open(older.string()); }
    // Loosens the mode between two openings, so the private mode seen afterwards can come just
    // from opening a file that already exists.
    ASSERT_EQ(::chmod(older.c_str(), 0644), 0);
    {
        auto database = SQLiteDatabase::open(older.string());
        ASSERT_TRUE(database);
        EXPECT_EQ(mode(older), 0600u);
    }
    ::umask(previous);
}

// A text prepared again takes the statement the last user let go: it starts with no values bound and from
// its first row, a statement let go half-read holds no read of the file (another connection's checkpoint
// copies the whole log), two users of the same text at once each have a statement of their own, and a
// statement that outlives its connection is finalized as before.
TEST_F(SQLiteDatabaseTest, APreparedTextIsLentAgainFreshAndNeverTwiceAtOnce)
{
    const std::string path = (m_root / "lent.db").string();
    auto database = SQLiteDatabase::open(path);
    auto other = SQLiteDatabase::open(path);
    ASSERT_TRUE(database && other);
    ASSERT_TRUE((*database)->execute("PRAGMA journal_mode=WAL; CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a'), ('b'), ('c');"));
    const std::string select = "SELECT v FROM t WHERE v >= ? ORDER BY v";
    sqlite3_stmt* first = nullptr;
    {
        // With 'b' bound, the query matches b and c. The inner block ends after one step, so the
        // statement is let go in the middle of its read.
        auto statement = (*database)->prepare(select, std::optional<std::string>("b"));
        ASSERT_TRUE(statement);
        first = (*statement)->statement();
        ASSERT_EQ(sqlite3_step(first), SQLITE_ROW);  // let go after one row of two
    }
    // Adds to the log after the half-read statement began. A read still held at that older point
    // would keep the checkpoint from copying the newer part.
    ASSERT_TRUE((*other)->execute("INSERT INTO t VALUES ('d')"));
    int logFrames = -1, copied = -1;
    // A passive checkpoint does not wait for readers but copies what it can, so a read still held
    // shows as fewer frames copied than the log has.
    ASSERT_EQ(sqlite3_wal_checkpoint_v2((*other)->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied), SQLITE_OK);
    EXPECT_EQ(copied, logFrames) << "a statement let go still holds its read of the file";
    {
        auto again = (*database)->prepare(select);
        ASSERT_TRUE(again);
        EXPECT_EQ((*again)->statement(), first) << "the text was parsed again";
        EXPECT_EQ((*again)->boundParameters(), 0);
        // An unbound parameter is null, and a comparison with null is never true, so no row
        // matches. Had 'b' been kept, the rows b, c and d would come back.
        auto unbound = (*again)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or("<null>"); });
        ASSERT_TRUE(unbound);
        EXPECT_TRUE(unbound->empty()) << "a value bound by the last user was kept";
        // The first statement is still in use by again, so this user of the same text must get a
        // different one.
        auto second = (*database)->prepare(select, std::optional<std::string>("a"));
        ASSERT_TRUE(second);
        EXPECT_NE((*second)->statement(), first);
        auto rows = (*second)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or("<null>"); });
        ASSERT_TRUE(rows);
        // Starting from 'a' gives all four rows, with 'd' from the other connection.
        EXPECT_EQ(*rows, (std::vector<std::string>{"a", "b", "c", "d"}));
    }
    auto outliving = (*database)->prepare(select, std::optional<std::string>("c"));
    ASSERT_TRUE(outliving);
    // The order matters: the connection goes first while the statement is still held, then the
    // statement is let go with no connection object to return to.
    database->reset();
    outliving->reset();
}
