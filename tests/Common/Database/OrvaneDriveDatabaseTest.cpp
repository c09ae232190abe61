#include "Common/Database/OrvaneDriveDatabase.h"

#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Common/Database/OrvaneDriveStatement.h"

namespace fs = std::filesystem;

namespace {

class OrvaneDriveDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "database.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Every row of a one-column query, as the three column reads see it.
    struct ColumnReads {
        std::optional<std::string> text;
        std::optional<std::string> path;
        std::optional<std::int64_t> number;
    };
    std::vector<ColumnReads> readColumn(OrvaneDriveDatabase& database, const std::string& sql)
    {
        std::vector<ColumnReads> rows;
        auto status = database.executeQuery(sql, std::nullopt, [&](sqlite3_stmt* raw) {
            OrvaneDriveStatement statement(raw);
            rows.push_back({statement.stringForColumnIndex(0),
                            statement.stringWithFileSystemRepresentationForColumnIndex(0),
                            statement.numberForColumnIndex(0)});
            EXPECT_FALSE(statement.stringForColumnIndex(-1));
            EXPECT_FALSE(statement.numberForColumnIndex(7));  // past the last column
        });
        EXPECT_TRUE(status.result) << status.error->message;
        return rows;
    }

    fs::path m_root;
};

}  // namespace

TEST_F(OrvaneDriveDatabaseTest, InMemoryDatabasesAreSeparateAndOpenIsIdempotent)
{
    OrvaneDriveDatabase first(m_root, std::nullopt);
    OrvaneDriveDatabase second(m_root, std::nullopt);
    ASSERT_TRUE(first.openDatabase().result);
    ASSERT_TRUE(first.openDatabase().result);
    ASSERT_TRUE(second.openDatabase().result);
    ASSERT_TRUE(first.executeQuery("CREATE TABLE t (v)").result);
    auto status = second.executeQuery("SELECT * FROM t");
    ASSERT_FALSE(status.result);
    EXPECT_EQ(status.error->domain, "OrvaneDriveDatabase");
    EXPECT_EQ(status.error->code, SQLITE_ERROR);
    EXPECT_EQ(status.error->message, "Cannot execute query for database: ");
    EXPECT_TRUE(fs::is_empty(m_root));
    ASSERT_TRUE(first.closeDatabase().result);
    ASSERT_TRUE(first.closeDatabase().result);
}

TEST_F(OrvaneDriveDatabaseTest, OpenFailsInAMissingFolderAndSucceedsOnceItExists)
{
    OrvaneDriveDatabase database(m_root / "later", std::string("Drives.db"));
    auto status = database.openDatabase();
    ASSERT_FALSE(status.result);
    EXPECT_EQ(status.error->code, SQLITE_CANTOPEN);
    EXPECT_EQ(status.error->message, "Cannot open database Drives.db");
    EXPECT_FALSE(database.isOpen());

    // Closed objects answer failures, never crash.
    EXPECT_FALSE(database.executeQuery("SELECT 1").result);
    EXPECT_FALSE(database.executeStatement("SELECT 1").result);
    EXPECT_FALSE(database.beginTransaction().result);

    fs::create_directory(m_root / "later");
    ASSERT_TRUE(database.openDatabase().result);
    ASSERT_TRUE(database.executeQuery("CREATE TABLE t (v)").result);
    EXPECT_TRUE(fs::exists(m_root / "later" / "Drives.db"));
}

TEST_F(OrvaneDriveDatabaseTest, BindsArgumentsByKindAndCount)
{
    OrvaneDriveDatabase database(m_root, std::string("test.db"));
    ASSERT_TRUE(database.openDatabase().result);
    ASSERT_TRUE(database.executeQuery("CREATE TABLE t (a, b)").result);

    // Two placeholders, one argument: the second stays NULL. Three arguments: the third is ignored.
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (?, ?)", nlohmann::json::array({"one"})).result);
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (?, ?)", nlohmann::json::array({"x", 2, 3})).result);
    std::vector<std::string> rows;
    ASSERT_TRUE(database
                    .executeQuery("SELECT a, typeof(b), b FROM t ORDER BY rowid", std::nullopt,
                                  [&](sqlite3_stmt* raw) {
                                      OrvaneDriveStatement row(raw);
                                      rows.push_back(*row.stringForColumnIndex(0) + "|" +
                                                     *row.stringForColumnIndex(1) + "|" +
                                                     row.stringForColumnIndex(2).value_or("<none>"));
                                  })
                    .result);
    EXPECT_EQ(rows, (std::vector<std::string>{"one|null|<none>", "x|integer|2"}));

    struct Case {
        nlohmann::json value;
        const char* type;
        const char* text;
    };
    const std::vector<Case> cases = {
        {true, "integer", "1"},
        {false, "integer", "0"},
        {std::numeric_limits<std::uint64_t>::max(), "integer", "-1"},
        {std::int64_t{-42}, "integer", "-42"},
        {1.5, "real", "1.5"},
        {"text; DROP TABLE t", "text", "text; DROP TABLE t"},
        {nullptr, "null", ""},
        {nlohmann::json{{"k", 1}}, "text", R"({"k":1})"},
    };
    for (const auto& [value, type, text] : cases) {
        std::string gotType, gotText;
        ASSERT_TRUE(database
                        .executeQuery("SELECT typeof(?1), coalesce(?1, '')", nlohmann::json::array({value}),
                                      [&](sqlite3_stmt* raw) {
                                          OrvaneDriveStatement row(raw);
                                          gotType = *row.stringForColumnIndex(0);
                                          gotText = *row.stringForColumnIndex(1);
                                      })
                        .result);
        EXPECT_EQ(gotType, type) << value.dump();
        EXPECT_EQ(gotText, text) << value.dump();
    }
}

TEST_F(OrvaneDriveDatabaseTest, ColumnReads)
{
    OrvaneDriveDatabase database(m_root, std::nullopt);
    ASSERT_TRUE(database.openDatabase().result);
    auto rows = readColumn(database, "SELECT NULL UNION ALL SELECT '' UNION ALL SELECT '/a/b' UNION ALL SELECT 12");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[0].text);
    EXPECT_FALSE(rows[0].path);
    EXPECT_FALSE(rows[0].number);
    EXPECT_EQ(rows[1].text, "");
    EXPECT_EQ(rows[1].path, "");
    EXPECT_EQ(rows[2].path, "/a/b");
    EXPECT_EQ(rows[3].number, 12);
    EXPECT_EQ(rows[3].text, "12");

    // A text with a NUL byte: the path read stops there.
    auto withNul = readColumn(database, "SELECT CAST(x'2F6100626364' AS TEXT)");
    ASSERT_EQ(withNul.size(), 1u);
    EXPECT_EQ(withNul[0].path, "/a");
    EXPECT_EQ(withNul[0].text, std::string("/a\0bcd", 6));
}

TEST_F(OrvaneDriveDatabaseTest, QueryFailuresCarrySqliteCodes)
{
    OrvaneDriveDatabase database(m_root, std::string("x.db"));
    ASSERT_TRUE(database.openDatabase().result);
    ASSERT_TRUE(database.executeQuery("CREATE TABLE t (v UNIQUE)").result);
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (1)").result);  // no callback: runs to its end
    auto duplicate = database.executeQuery("INSERT INTO t VALUES (?)", nlohmann::json::array({1}));
    ASSERT_FALSE(duplicate.result);
    EXPECT_EQ(duplicate.error->code, SQLITE_CONSTRAINT);
    EXPECT_EQ(duplicate.error->message, "Cannot execute query for database: x.db");
    auto syntax = database.executeQuery("SELEKT");
    ASSERT_FALSE(syntax.result);
    EXPECT_EQ(syntax.error->code, SQLITE_ERROR);
}

TEST_F(OrvaneDriveDatabaseTest, StatementRowsAndStop)
{
    OrvaneDriveDatabase database(m_root, std::nullopt);
    ASSERT_TRUE(database.openDatabase().result);
    ASSERT_TRUE(database.executeStatement("CREATE TABLE t (a, b); INSERT INTO t VALUES ('x', NULL), ('y', 2);").result);
    std::vector<nlohmann::json> rows;
    ASSERT_TRUE(database
                    .executeStatement("SELECT a, b FROM t ORDER BY a",
                                      [&](const nlohmann::json& row) {
                                          rows.push_back(row);
                                          return 0;
                                      })
                    .result);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (nlohmann::json{{"a", "x"}, {"b", nullptr}}));
    EXPECT_EQ(rows[1], (nlohmann::json{{"a", "y"}, {"b", "2"}}));

    int calls = 0;
    auto stopped = database.executeStatement("SELECT a FROM t", [&](const nlohmann::json&) { return ++calls; });
    ASSERT_FALSE(stopped.result);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stopped.error->code, SQLITE_ABORT);
    EXPECT_EQ(stopped.error->message, "Cannot execute statement for database: ");
}

TEST_F(OrvaneDriveDatabaseTest, Transactions)
{
    OrvaneDriveDatabase database(m_root, std::string("tx.db"));
    ASSERT_TRUE(database.openDatabase().result);
    ASSERT_TRUE(database.executeQuery("CREATE TABLE t (v)").result);

    ASSERT_TRUE(database.beginTransaction().result);
    auto nested = database.beginTransaction();
    ASSERT_FALSE(nested.result);
    EXPECT_EQ(nested.error->message, "Cannot begin transaction for database tx.db");
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (1)").result);
    ASSERT_TRUE(database.rollback().result);
    EXPECT_TRUE(readColumn(database, "SELECT v FROM t").empty());

    ASSERT_TRUE(database.beginTransaction().result);
    ASSERT_TRUE(database.executeQuery("INSERT INTO t VALUES (2)").result);
    ASSERT_TRUE(database.commit().result);
    EXPECT_EQ(readColumn(database, "SELECT v FROM t").size(), 1u);

    auto commit = database.commit();
    ASSERT_FALSE(commit.result);
    EXPECT_EQ(commit.error->message, "Cannot commit for database tx.db");
    EXPECT_EQ(database.rollback().error->message, "Cannot rollback for database tx.db");

    // A second connection to the same file sees the committed row.
    ASSERT_TRUE(database.closeDatabase().result);
    OrvaneDriveDatabase reopened(m_root, std::string("tx.db"));
    ASSERT_TRUE(reopened.openDatabase().result);
    EXPECT_EQ(readColumn(reopened, "SELECT v FROM t")[0].number, 2);
}
