// The forward-only migrator on real SQLite files: order, skipping, failures that leave no trace, and
// migrations that write the version table themselves.
#include <filesystem>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Common/Database/SQLiteMigrator.h"

namespace {

// Wraps one SQL text as a migration with a single step, so version 2 gets the step name "step 2".
// The final false marks a migration that leaves the version table alone. The SQL is taken by value
// and moved into the job.
SQLiteMigration sqlMigration(std::int64_t version, std::string sql)
{
    return {version, {{"step " + std::to_string(version), SQLiteMigrationJob::sql(std::move(sql))}}, false};
}

std::vector<std::int64_t> recordedVersions(SQLiteDatabase& database)
{
    auto statement = database.prepare("SELECT Version FROM DatabaseMigrations ORDER BY Version");
    // The callback runs per row and unwraps the integer without a check, which holds because
    // Version is a NOT NULL primary key. A failed prepare or query is not handled here, so call
    // this only after a migration has created the table.
    auto rows = (*statement)->rows<std::int64_t>([](sqlite3_stmt* row) { return *SQLiteStatement::integer(row, 0); });
    return *rows;
}

class SQLiteMigratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs apart. A directory left behind by an
        // earlier process with the same id is removed before use.
        m_root = std::filesystem::temp_directory_path() /
                 ("orvane-migrator-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        auto database = SQLiteDatabase::open((m_root / "m.db").string());
        ASSERT_TRUE(database);
        m_database = std::move(*database);
    }
    void TearDown() override
    {
        // The database object goes first, so that its file is no longer in use when the directory
        // is deleted.
        m_database.reset();
        std::filesystem::remove_all(m_root);
    }
    std::filesystem::path m_root;
    std::unique_ptr<SQLiteDatabase> m_database;
};

}  // namespace

TEST_F(SQLiteMigratorTest, NewDatabaseRunsEverythingInVersionOrder)
{
    // The list is deliberately out of order: 7 and 2 insert into a table that only version 0
    // creates. Run in list order, the first insert would fail.
    SQLiteMigrator migrator({sqlMigration(7, "INSERT INTO log VALUES (7)"), sqlMigration(0, "CREATE TABLE log (v)"),
                             sqlMigration(2, "INSERT INTO log VALUES (2)")});
    auto result = migrator.migrate(*m_database);
    ASSERT_TRUE(result) << describe(result.error());
    // The pair holds how many migrations ran and the version reached: three ran, ending at 7. A
    // second run finds nothing to do and answers 0 with the same 7.
    EXPECT_EQ(*result, (std::pair<std::int64_t, std::int64_t>{3, 7}));
    EXPECT_EQ(recordedVersions(*m_database), (std::vector<std::int64_t>{0, 2, 7}));
    auto again = migrator.migrate(*m_database);
    EXPECT_EQ(*again, (std::pair<std::int64_t, std::int64_t>{0, 7}));
}

TEST_F(SQLiteMigratorTest, OnlyMigrationsAboveTheCurrentVersionRun)
{
    // Only version 6 is recorded. Versions 1 and 2 have no row of their own, yet they are skipped
    // because the highest version decides, not gaps in the table.
    ASSERT_TRUE(m_database->execute("CREATE TABLE log (v); CREATE TABLE DatabaseMigrations (Version INTEGER PRIMARY "
                                    "KEY NOT NULL, InstalledOn TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                                    "ExecutionTime INTEGER NOT NULL DEFAULT 0); INSERT INTO DatabaseMigrations(Version) VALUES (6);"));
    SQLiteMigrator migrator({sqlMigration(1, "INSERT INTO log VALUES (1)"), sqlMigration(2, "INSERT INTO log VALUES (2)"),
                             sqlMigration(6, "INSERT INTO log VALUES (6)"), sqlMigration(7, "INSERT INTO log VALUES (7)")});
    auto result = migrator.migrate(*m_database);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (std::pair<std::int64_t, std::int64_t>{1, 7}));
    SQLiteMigrator older({sqlMigration(3, "INSERT INTO log VALUES (3)")});
    EXPECT_EQ(*older.migrate(*m_database), (std::pair<std::int64_t, std::int64_t>{0, 7}));  // newer database: no error
}

TEST_F(SQLiteMigratorTest, AFailedStepLeavesNoTraceOfItsMigration)
{
    // Version 2 creates table b successfully before its second step fails. The checks below expect
    // b to be rolled back, version 1 to stay recorded and version 3 not to be recorded.
    SQLiteMigrator migrator({sqlMigration(1, "CREATE TABLE a (v)"),
                             {2, {{"first", SQLiteMigrationJob::sql("CREATE TABLE b (v)")}, {"second", SQLiteMigrationJob::sql("INSERT INTO nope VALUES (1)")}}, false},
                             sqlMigration(3, "CREATE TABLE c (v)")});
    auto result = migrator.migrate(*m_database);
    ASSERT_FALSE(result);
    const auto& error = std::get<SQLiteMigrationError>(result.error());
    EXPECT_EQ(error.errorDescription(), "Migration to V2 failed on 'second': no such table: nope");
    EXPECT_EQ(toError(result.error()).domain, "OrvaneDriveFS.SQLiteMigrationError");
    EXPECT_EQ(recordedVersions(*m_database), (std::vector<std::int64_t>{1}));
    // SQLite resolves table names while preparing, so a failed prepare is enough to show that b
    // does not exist.
    EXPECT_FALSE(m_database->prepare("SELECT * FROM b"));
}

TEST_F(SQLiteMigratorTest, AMigrationThatWritesTheVersionTableSetsTheVersion)
{
    SQLiteMigration carry{1,
                          {{"carry", SQLiteMigrationJob::programmatic([](SQLiteDatabase& database) {
                                return database.execute("INSERT INTO DatabaseMigrations(Version) VALUES (5)");
                            })}},
                          true};
    // The carry migration is version 1 but writes 5 itself. That puts 4 below the current version,
    // so it is skipped, and 6 still runs: two migrations ran, and the rows are 5 and 6 with no 1.
    SQLiteMigrator migrator({carry, sqlMigration(4, "CREATE TABLE four (v)"), sqlMigration(6, "CREATE TABLE six (v)")});
    auto result = migrator.migrate(*m_database);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (std::pair<std::int64_t, std::int64_t>{2, 6}));
    EXPECT_EQ(recordedVersions(*m_database), (std::vector<std::int64_t>{5, 6}));
    // IS NOT NULL yields 1 and typeof yields "integer", so the joined text "1integer" checks both
    // columns of the row the migrator wrote.
    auto statement = m_database->prepare("SELECT InstalledOn IS NOT NULL, typeof(ExecutionTime) FROM DatabaseMigrations WHERE Version = 6");
    auto rows = (*statement)->rows<std::string>([](sqlite3_stmt* row) {
        return *SQLiteStatement::text(row, 0) + *SQLiteStatement::text(row, 1);
    });
    EXPECT_EQ(*rows, std::vector<std::string>{"1integer"});
}
