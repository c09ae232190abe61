// Metadata databases left at older versions are brought to version 7, and both version tables agree.
#include "tests/FileSystem/Metadata/MetadataTestSupport.h"

namespace {

// One starting state of the database file. `recorded` holds the exact versions DatabaseMigrations
// must list afterwards, in ascending order because the check sorts them.
struct Start {
    const char* name;
    const char* setup;  // SQL run on the file before migrating
    std::vector<std::int64_t> recorded;
};
// GoogleTest finds this by its name and argument types and prints the case's name instead of its
// raw bytes.
void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

class MetadataMigratorTest : public MetadataFolder, public ::testing::WithParamInterface<Start> {
protected:
    // Opens a new connection to the same file at each call, so the checks read what the migrator
    // committed through another one.
    std::unique_ptr<SQLiteDatabase> connect() { return std::move(*SQLiteDatabase::open(databasePath().string())); }
    // Returns the first column of each row as text, so numbers are compared as strings such as
    // "11". A NULL becomes "<null>" and cannot pass for an empty text.
    std::vector<std::string> column(SQLiteDatabase& database, const std::string& sql)
    {
        auto statement = database.prepare(sql);
        EXPECT_TRUE(statement) << statement.error().errorDescription();
        if (!statement)
            return {};
        return *(*statement)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or("<null>"); });
    }
};

}  // namespace

TEST_P(MetadataMigratorTest, EndsAtVersionSevenWithBothTablesAgreeing)
{
    auto setup = connect();
    // The "New" case runs an empty text here and leaves the database without tables.
    ASSERT_TRUE(setup->execute(GetParam().setup));
    MetadataStorageMigrator migrator(connect());
    auto migrated = migrator.run();
    ASSERT_TRUE(migrated) << migrated.error().message;
    std::vector<std::string> expected;
    for (auto version : GetParam().recorded)
        expected.push_back(std::to_string(version));
    EXPECT_EQ(column(*setup, "SELECT Version FROM DatabaseMigrations ORDER BY Version"), expected);
    // This table must end with the single row "7.0" whatever it held before, be it '5.9', an
    // unreadable text or nothing.
    EXPECT_EQ(column(*setup, "SELECT DBVersion FROM OrvaneDBVersion"), std::vector<std::string>{"7.0"});
    // The seven columns of the table in the version 5 case, plus LowercasedPath, CreationDate,
    // UploadedBy and GroupID, make 11.
    EXPECT_EQ(column(*setup, "SELECT count(*) FROM pragma_table_info('FileSystemItems')"), std::vector<std::string>{"11"});
    // The version 5 case starts with a row for "/old", so a count of 0 shows that migrating
    // empties the table instead of carrying rows over.
    EXPECT_EQ(column(*setup, "SELECT count(*) FROM FileSystemItems"), std::vector<std::string>{"0"});
    // A second run changes nothing.
    MetadataStorageMigrator again(connect());
    ASSERT_TRUE(again.run());
    EXPECT_EQ(column(*setup, "SELECT count(*) FROM DatabaseMigrations"), std::vector<std::string>{std::to_string(expected.size())});
}

// The old version text decides which migrations run: '5.9' is recorded as 5 and followed by 6 and
// 7, '7.0' as 7 with nothing to follow, while ' 5x' is not taken for 5 and the list begins at 2.
// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Starts, MetadataMigratorTest,
    ::testing::Values(
        Start{"New", "", {0, 2, 6, 7}},
        Start{"OlderReleaseAtFive",
              "CREATE TABLE OrvaneDBVersion (DBVersion TEXT PRIMARY KEY); INSERT INTO OrvaneDBVersion VALUES ('5.9');"
              "CREATE TABLE FileSystemItems (Name TEXT, Path VARCHAR NOT NULL PRIMARY KEY, ItemID TEXT, ParentFolderID TEXT,"
              " ModificationDate NUMERIC, Size NUMERIC, Type NUMERIC); INSERT INTO FileSystemItems (Path) VALUES ('/old');",
              {5, 6, 7}},
        Start{"OlderReleaseAtSeven",
              "CREATE TABLE OrvaneDBVersion (DBVersion TEXT PRIMARY KEY); INSERT INTO OrvaneDBVersion VALUES ('7.0');"
              "CREATE TABLE FileSystemItems (Name TEXT, Path VARCHAR NOT NULL, ItemID TEXT, ParentFolderID TEXT,"
              " ModificationDate NUMERIC, Size NUMERIC, Type NUMERIC, LowercasedPath VARCHAR NOT NULL PRIMARY KEY,"
              " CreationDate NUMERIC, UploadedBy TEXT NOT NULL, GroupID TEXT);",
              {7}},
        Start{"UnparsableVersionText",
              "CREATE TABLE OrvaneDBVersion (DBVersion TEXT PRIMARY KEY); INSERT INTO OrvaneDBVersion VALUES (' 5x');",
              {2, 6, 7}},
        // A start that stopped after version 1 committed: the carry-over runs again without sticking.
        Start{"StoppedAfterTheFirstMigration",
              "CREATE TABLE OrvaneDBVersion (DBVersion TEXT PRIMARY KEY); CREATE TABLE DatabaseMigrations (Version INTEGER"
              " PRIMARY KEY NOT NULL, InstalledOn TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, ExecutionTime INTEGER NOT"
              " NULL DEFAULT 0); INSERT INTO DatabaseMigrations(Version) VALUES (0);",
              {0, 2, 6, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MetadataFolder, ANewerDatabaseIsUsedUnchanged)
{
    auto setup = SQLiteDatabase::open(databasePath().string());
    MetadataStorageMigrator first(std::move(*SQLiteDatabase::open(databasePath().string())));
    ASSERT_TRUE(first.run());
    // A version above 7, added by hand to the migrated file, makes it look like one from a newer
    // release.
    ASSERT_TRUE((*setup)->execute("INSERT INTO DatabaseMigrations(Version) VALUES (9)"));
    MetadataStorageMigrator second(std::move(*SQLiteDatabase::open(databasePath().string())));
    // The run must succeed without doing anything, not refuse the file; the version text read
    // below is still "7.0".
    EXPECT_TRUE(second.run());
    auto statement = (*setup)->prepare("SELECT DBVersion FROM OrvaneDBVersion");
    EXPECT_EQ(*(*statement)->rows<std::string>([](sqlite3_stmt* row) { return *SQLiteStatement::text(row, 0); }),
              std::vector<std::string>{"7.0"});
}
