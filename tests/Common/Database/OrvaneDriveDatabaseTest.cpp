// The drive database wrapper on real SQLite files and private in-memory databases: where it opens, how
// arguments bind by kind, how columns read, and the statuses of every failure.
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Common/Database/OrvaneDriveDatabase.h"
#include "Common/Database/OrvaneDriveStatement.h"

namespace {

// Gives each test a folder named by process id and test name, so runs going on at the same time do
// not meet in one database file.
class OrvaneDriveDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() /
                 ("orvane-drive-database-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a folder left by a run that was killed may carry the same
        // name. Clearing it makes each database start empty.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Column 0 of every row, read the three ways, each none as "<none>".
    static std::vector<std::vector<std::string>> columnReads(OrvaneDriveDatabase& database, const std::string& sql,
                                                             const std::vector<OrvaneDriveDatabase::Argument>& arguments = {})
    {
        // Each row becomes three strings: the text, the text as a path, and the number. A text
        // without digits such as '' gives "", "" and "0".
        std::vector<std::vector<std::string>> rows;
        // The callback runs while the statement stands on a row, so the values are turned into
        // strings of their own here, before the next step replaces them.
        auto ran = database.executeQuery(sql, arguments, [&](sqlite3_stmt* statement) {
            OrvaneDriveStatement row(statement);
            auto shown = [](const auto& value) {
                if (!value)
                    return std::string("<none>");
                // The choice has to be made at compile time: std::to_string takes no std::string,
                // so the other branch would not compile for the text columns.
                if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, std::string>)
                    return *value;
                else
                    return std::to_string(*value);
            };
            rows.push_back({shown(row.stringForColumnIndex(0)), shown(row.stringWithFileSystemRepresentationForColumnIndex(0)),
                            shown(row.numberForColumnIndex(0))});
        });
        // A failed query marks the test as failed but does not end it; the caller still gets the
        // rows gathered so far.
        EXPECT_TRUE(ran) << ran.error().message;
        return rows;
    }

    std::filesystem::path m_root;
};

TEST_F(OrvaneDriveDatabaseTest, ANameOfNoneOpensItsOwnInMemoryDatabase)
{
    OrvaneDriveDatabase first(m_root, std::nullopt);
    OrvaneDriveDatabase second(m_root, std::nullopt);
    ASSERT_TRUE(first.openDatabase());
    ASSERT_TRUE(first.openDatabase());  // already open: one connection
    ASSERT_TRUE(second.openDatabase());
    ASSERT_TRUE(first.executeQuery("CREATE TABLE t (v)"));
    ASSERT_TRUE(first.executeQuery("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(columnReads(first, "SELECT v FROM t").size(), 1u);
    // The table was made through the first connection, so this error shows that the second one has
    // a database of its own.
    auto missing = second.executeQuery("SELECT v FROM t");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, "OrvaneDriveDatabase");
    // There is no name to print, so the message ends right after the colon and the space.
    EXPECT_EQ(missing.error().message, "Cannot execute query for database: ");
    // The folder was passed to both objects, yet neither may leave a file in it.
    EXPECT_TRUE(std::filesystem::is_empty(m_root));
}

TEST_F(OrvaneDriveDatabaseTest, AFileInAMissingFolderOpensOnceTheFolderExists)
{
    OrvaneDriveDatabase database(m_root / "later", "Drives.db");
    // SQLite creates a missing database file but not a missing folder, hence the code for a file
    // that cannot be opened.
    auto opened = database.openDatabase();
    ASSERT_FALSE(opened);
    EXPECT_FALSE(opened.databaseResult());
    ASSERT_TRUE(opened.databaseError());
    EXPECT_EQ(opened.databaseError()->domain, "OrvaneDriveDatabase");
    EXPECT_EQ(opened.databaseError()->code, SQLITE_CANTOPEN);
    EXPECT_EQ(opened.databaseError()->message, "Cannot open database Drives.db");
    EXPECT_FALSE(database.isOpen());
    // Without a connection, queries, statements and transactions all answer a failure.
    EXPECT_FALSE(database.executeQuery("SELECT 1"));
    EXPECT_FALSE(database.executeStatement("SELECT 1"));
    EXPECT_FALSE(database.beginTransaction());

    std::filesystem::create_directories(m_root / "later");
    // The same object tries again, so a failed opening must leave nothing behind that blocks a
    // later one.
    opened = database.openDatabase();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened.databaseResult());
    EXPECT_FALSE(opened.databaseError());
    EXPECT_TRUE(std::filesystem::exists(m_root / "later" / "Drives.db"));
    ASSERT_TRUE(database.closeDatabase());
    ASSERT_TRUE(database.closeDatabase());  // already closed
    EXPECT_FALSE(database.isOpen());
}

TEST_F(OrvaneDriveDatabaseTest, ArgumentsBindByTheirKind)
{
    using Argument = OrvaneDriveDatabase::Argument;
    // One argument with what SQLite should make of it; name appears just in failure messages.
    struct Case {
        const char* name;
        Argument value;
        const char* type;   // SQLite's storage class of the bound value
        const char* shown;  // the value as SQLite's text of it
    };
    // SQLite has no boolean class, so true and false become 1 and 0. The largest unsigned 32-bit
    // value needs a 64-bit bind to stay 4294967295. The largest unsigned 64-bit value does not fit
    // SQLite's signed integer and comes back as the same bits, which read as -1.
    const std::vector<Case> cases = {
        {"none", std::monostate(), "null", "<none>"},
        {"true", true, "integer", "1"},
        {"false", false, "integer", "0"},
        {"32-bit", std::int32_t(-7), "integer", "-7"},
        {"unsigned 32-bit", std::numeric_limits<std::uint32_t>::max(), "integer", "4294967295"},
        {"64-bit", std::int64_t(1) << 40, "integer", "1099511627776"},
        {"unsigned above the signed range", std::numeric_limits<std::uint64_t>::max(), "integer", "-1"},
        {"float", 0.5f, "real", "0.5"},
        {"double", 2.25, "real", "2.25"},
        {"text", std::string("Ärger 1"), "text", "Ärger 1"},
    };
    OrvaneDriveDatabase database(m_root, "kinds.db");
    ASSERT_TRUE(database.openDatabase());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Joining with an empty text makes SQLite write the value out as text itself, while null
        // stays null. Both uses of ?1 are one parameter, so a single argument fills them.
        auto rows = columnReads(database, "SELECT ?1 || '', typeof(?1)", {c.value});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.shown);
        std::vector<std::string> types;
        // The storage class is asked for in a query of its own because columnReads looks just at
        // column 0.
        ASSERT_TRUE(database.executeQuery("SELECT typeof(?)", {c.value}, [&](sqlite3_stmt* statement) {
            types.push_back(*OrvaneDriveStatement(statement).stringForColumnIndex(0));
        }));
        EXPECT_EQ(types, std::vector<std::string>{c.type});
    }
}

TEST_F(OrvaneDriveDatabaseTest, ArgumentsFillParametersInOrderAndTheRestStaysNull)
{
    OrvaneDriveDatabase database(m_root, "order.db");
    ASSERT_TRUE(database.openDatabase());
    ASSERT_TRUE(database.executeQuery("CREATE TABLE t (a, b)"));
    // No callback: the update still runs to its end.
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (?, ?)", {std::string("one")}));
    // The third argument has no parameter to go to and is passed over without an error.
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (?, ?)",
                                      {std::string("two"), std::string("2"), std::string("ignored")}));
    // Sorted by a, "one" comes before "two", so the first row is the one whose b got no argument
    // and stayed null.
    EXPECT_EQ(columnReads(database, "SELECT b FROM t ORDER BY a"),
              (std::vector<std::vector<std::string>>{{"<none>", "<none>", "<none>"}, {"2", "2", "2"}}));

    // A bind out of order is refused with SQLite's range code, naming the index.
    auto sqlite = SQLiteDatabase::open(std::nullopt);
    ASSERT_TRUE(sqlite);
    // This statement belongs to a separate in-memory connection. The refusal still names order.db,
    // because the message comes from the wrapper that was asked to bind.
    auto statement = (*sqlite)->prepare("SELECT ?, ?");
    ASSERT_TRUE(statement);
    // Nothing is bound yet, so index 1 is due. Index 2 is refused even though the statement does
    // have a second parameter.
    auto refused = database.bindObject(std::int32_t(1), 2, **statement);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, SQLITE_RANGE);
    EXPECT_EQ(refused.error().message, "Cannot bind object at index 2 for database order.db");
}

TEST_F(OrvaneDriveDatabaseTest, ColumnsReadNoneForNullAndTextUpToItsFirstNulAsAPath)
{
    OrvaneDriveDatabase database(m_root, "columns.db");
    ASSERT_TRUE(database.openDatabase());
    EXPECT_EQ(columnReads(database, "SELECT NULL"), (std::vector<std::vector<std::string>>{{"<none>", "<none>", "<none>"}}));
    // An empty text is a value and not none; as a number it gives 0, because SQLite converts text
    // without leading digits to 0.
    EXPECT_EQ(columnReads(database, "SELECT ''"), (std::vector<std::vector<std::string>>{{"", "", "0"}}));
    // The three bytes are a, NUL and b. The plain read keeps all three, while the path read ends
    // at the NUL as C strings do and gives "a". The expected string needs its explicit length for
    // the same reason.
    EXPECT_EQ(columnReads(database, "SELECT CAST(x'610062' AS TEXT)"),
              (std::vector<std::vector<std::string>>{{std::string("a\0b", 3), "a", "0"}}));
    // The row has one column, so 0 is its sole valid index. Both -1 and 1, just past the end, must
    // answer none.
    std::vector<bool> outside;
    ASSERT_TRUE(database.executeQuery("SELECT 1", {}, [&](sqlite3_stmt* statement) {
        OrvaneDriveStatement row(statement);
        outside = {row.stringForColumnIndex(-1).has_value(), row.numberForColumnIndex(1).has_value(),
                   row.stringWithFileSystemRepresentationForColumnIndex(-1).has_value()};
    }));
    EXPECT_EQ(outside, (std::vector<bool>{false, false, false}));
}

TEST_F(OrvaneDriveDatabaseTest, StatementsHandRowsAsObjectsUntilTheBlockStops)
{
    OrvaneDriveDatabase database(m_root, "rows.db");
    ASSERT_TRUE(database.openDatabase());
    // One call runs all three statements of the text, unlike executeQuery, which the other tests
    // use for one statement with arguments.
    ASSERT_TRUE(database.executeStatement("CREATE TABLE t (a, b); INSERT INTO t VALUES ('x', NULL); INSERT INTO t VALUES ('y', 2);"));
    std::vector<nlohmann::json> rows;
    // Returning 0 asks for the next row.
    ASSERT_TRUE(database.executeStatement("SELECT a, b FROM t ORDER BY a", [&](const nlohmann::json& row) {
        rows.push_back(row);
        return 0;
    }));
    // Rows are keyed by column name and values arrive as text, so the integer 2 is expected as
    // "2"; null stays a JSON null.
    EXPECT_EQ(rows, (std::vector<nlohmann::json>{{{"a", "x"}, {"b", nullptr}}, {{"a", "y"}, {"b", "2"}}}));

    rows.clear();
    auto stopped = database.executeStatement("SELECT a FROM t ORDER BY a", [&](const nlohmann::json& row) {
        rows.push_back(row);
        // Any value but 0 makes SQLite stop and report an abort, so even a deliberate stop reaches
        // the caller as an error.
        return 1;
    });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, SQLITE_ABORT);
    EXPECT_EQ(stopped.error().message, "Cannot execute statement for database: rows.db");
    // The row on which the block stopped was delivered; the row with 'y' was not.
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(OrvaneDriveDatabaseTest, TransactionsAreTheConnectionsOwn)
{
    OrvaneDriveDatabase database(m_root, "transactions.db");
    ASSERT_TRUE(database.openDatabase());
    ASSERT_TRUE(database.executeQuery("CREATE TABLE t (v)"));

    // SQLite refuses to commit or roll back when no transaction is open, and the wrapper passes
    // that on instead of treating it as done.
    auto commit = database.commit();
    ASSERT_FALSE(commit);
    EXPECT_EQ(commit.error().message, "Cannot commit for database transactions.db");
    auto rollback = database.rollback();
    ASSERT_FALSE(rollback);
    EXPECT_EQ(rollback.error().message, "Cannot rollback for database transactions.db");

    ASSERT_TRUE(database.beginTransaction());
    // SQLite does not nest BEGIN. The refusal leaves the outer transaction open, so the insert and
    // the rollback that follow still belong to it.
    auto nested = database.beginTransaction();
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().message, "Cannot begin transaction for database transactions.db");
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(database.rollback());
    // Just the row is gone; the table was created before the transaction began and stays.
    EXPECT_TRUE(columnReads(database, "SELECT v FROM t").empty());

    ASSERT_TRUE(database.beginTransaction());
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(database.commit());
    EXPECT_EQ(columnReads(database, "SELECT v FROM t").size(), 1u);
}

}  // namespace
