// Batched repository writes on a small disk that the test fills, as the upload database's folder fills up
// while the engine prepares and drops uploads: a removal, an insert or a change the full disk refused is
// in the table once there is room again (at the next write, or by the batch's own retry), and two writes
// of one row reach the table in the order they came, so the table ends as the memory is.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "FileSystem/Metadata/Repositories/SQLRepository.h"
#include "FileSystem/Metadata/Repositories/SQLiteWriteBatch.h"
#include "tests/support/SmallDisk.h"

namespace {

struct Row {
    std::string id;
    std::string path;
    bool operator==(const Row&) const = default;
};

struct RowModel {
    using Model = Row;
    Row value;

    explicit RowModel(const Row& row) : value(row) {}
    Row toEntity() const { return value; }
    static RowModel fromStatement(sqlite3_stmt* row)
    {
        return RowModel(Row{SQLiteStatement::text(row, 0).value_or(""), SQLiteStatement::text(row, 1).value_or("")});
    }
    static SQLiteResult<std::unique_ptr<SQLiteStatement>> find(SQLiteDatabase& database, const std::string& id)
    {
        return database.prepare("SELECT id, path FROM Prepared WHERE id = ?", std::optional<std::string>(id));
    }
    static SQLiteResult<std::unique_ptr<SQLiteStatement>> findAll(SQLiteDatabase& database)
    {
        return database.prepare("SELECT id, path FROM Prepared");
    }
    SQLiteResult<std::unique_ptr<SQLiteStatement>> insert(SQLiteDatabase& database, bool replace) const
    {
        return database.prepare(replace ? "INSERT OR REPLACE INTO Prepared VALUES (?, ?)" : "INSERT INTO Prepared VALUES (?, ?)",
                                std::optional<std::string>(value.id), std::optional<std::string>(value.path));
    }
    SQLiteResult<std::unique_ptr<SQLiteStatement>> remove(SQLiteDatabase& database) const
    {
        return database.prepare("DELETE FROM Prepared WHERE id = ?", std::optional<std::string>(value.id));
    }
};

using Repository = SQLRepository<RowModel>;
using Table = std::map<std::string, std::string>;  // id -> path

// How the kept writes are to reach the table once the disk has room again.
enum class Clearing {
    nextWrite,  // another row written
    retry,      // no other write: the batch's own retry
};

// Rows written while there is room, the steps on the full disk, steps once there is room again, and the
// table the memory then holds.
struct Refusal {
    const char* name;
    Table before;
    std::function<void(Repository&)> whileFull;
    std::function<void(Repository&)> afterRoom;
    Table expected;
};

const std::vector<Refusal>& refusals()
{
    static const std::vector<Refusal> cases = {
        {"a removal", {{"U-1", "/Docs/a.txt"}}, [](Repository& r) { ASSERT_TRUE(r.remove(Row{"U-1", "/Docs/a.txt"})); }, nullptr, {}},
        {"an insert", {}, [](Repository& r) { ASSERT_TRUE(r.save(Row{"U-1", "/Docs/a.txt"})); }, nullptr, {{"U-1", "/Docs/a.txt"}}},
        {"a change", {{"U-1", "/Docs/a.txt"}}, [](Repository& r) { ASSERT_TRUE(r.save(Row{"U-1", "/Docs/b.txt"})); }, nullptr,
         {{"U-1", "/Docs/b.txt"}}},
        {"a removal, then the row inserted again",
         {{"U-1", "/Docs/a.txt"}},
         [](Repository& r) {
             ASSERT_TRUE(r.remove(Row{"U-1", "/Docs/a.txt"}));
             ASSERT_TRUE(r.save(Row{"U-1", "/Docs/b.txt"}));
         },
         nullptr,
         {{"U-1", "/Docs/b.txt"}}},
        {"an insert, then the row removed",
         {{"U-2", "/Docs/c.txt"}},
         [](Repository& r) {
             ASSERT_TRUE(r.save(Row{"U-1", "/Docs/a.txt"}));
             ASSERT_TRUE(r.remove(Row{"U-1", "/Docs/a.txt"}));
             ASSERT_TRUE(r.remove(Row{"U-2", "/Docs/c.txt"}));
         },
         nullptr,
         {}},
        {"a removal, then the row inserted again once there is room",
         {{"U-1", "/Docs/a.txt"}},
         [](Repository& r) { ASSERT_TRUE(r.remove(Row{"U-1", "/Docs/a.txt"})); },
         [](Repository& r) { ASSERT_TRUE(r.save(Row{"U-1", "/Docs/b.txt"})); },
         {{"U-1", "/Docs/b.txt"}}},
    };
    return cases;
}

class SQLiteWriteBatchFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_disk = SmallDisk::mount(8 << 20, "orvane-batch-disk");
        if (!m_disk)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
    }
    void TearDown() override
    {
        m_repository.reset();
        m_batch.reset();
        m_connection.reset();
        m_disk.reset();
    }
    // A fresh database on the disk, opened as the daemon opens the upload database.
    void open(const std::string& name)
    {
        m_repository.reset();
        m_batch.reset();
        m_connection.reset();
        m_file = m_disk->path() / (name + ".sqlite");
        auto opened = SQLiteDatabase::open(m_file.string(), SQLiteDatabase::kSharedConnectionFlags);
        ASSERT_TRUE(opened);
        m_connection = std::move(*opened);
        ASSERT_TRUE(m_connection->execute("PRAGMA journal_mode=WAL"));
        ASSERT_TRUE(m_connection->execute("CREATE TABLE IF NOT EXISTS Prepared (id TEXT PRIMARY KEY, path TEXT)"));
        m_failures.clear();
        m_batch = SQLiteWriteBatch::create(m_connection, [this](const Error& error, std::size_t kept) {
            m_failures.push_back({error.message, kept});
        });
        m_repository = std::make_shared<Repository>(std::make_shared<SQLiteDriver<RowModel>>(m_connection), m_batch);
    }
    // What the file holds, read through a connection of its own.
    Table inFile() const
    {
        Table table;
        auto database = SQLiteDatabase::open(m_file.string(), 0x1 /* read-only */);
        EXPECT_TRUE(database);
        if (!database)
            return table;
        auto rows = SQLiteDriver<RowModel>(std::move(*database)).findAll();
        EXPECT_TRUE(rows);
        if (rows)
            for (const auto& row : *rows)
                table[row.value.id] = row.value.path;
        return table;
    }
    Table inMemory() const
    {
        Table table;
        auto rows = m_repository->findAll();
        EXPECT_TRUE(rows);
        if (rows)
            for (const auto& row : *rows)
                table[row.id] = row.path;
        return table;
    }

    std::unique_ptr<SmallDisk> m_disk;
    std::filesystem::path m_file;
    std::shared_ptr<SQLiteDatabase> m_connection;
    std::shared_ptr<SQLiteWriteBatch> m_batch;
    std::shared_ptr<Repository> m_repository;
    std::vector<std::pair<std::string, std::size_t>> m_failures;  // message, kept
};

}  // namespace

TEST_F(SQLiteWriteBatchFullDiskTest, AWriteTheFullDiskRefusedIsInTheTableOnceThereIsRoom)
{
    int index = 0;
    for (const auto& refusal : refusals()) {
        for (const auto clearing : {Clearing::nextWrite, Clearing::retry}) {
            SCOPED_TRACE(std::string(refusal.name) + (clearing == Clearing::nextWrite ? ", at the next write" : ", by the retry"));
            open("case-" + std::to_string(index++));
            ASSERT_FALSE(HasFatalFailure());
            for (const auto& [id, path] : refusal.before)
                ASSERT_TRUE(m_repository->save(Row{id, path}));
            m_batch->flush();
            ASSERT_EQ(inFile(), refusal.before);

            ASSERT_TRUE(m_disk->fill());
            refusal.whileFull(*m_repository);
            ASSERT_FALSE(HasFatalFailure());
            m_batch->flush();
            ASSERT_EQ(inFile(), refusal.before) << "the disk was not full enough";
            EXPECT_GT(m_batch->keptCount(), 0u) << "the refused writes were dropped";
            EXPECT_EQ(m_failures.size(), 1u) << "told once, when the batch begins to keep writes";
            if (!m_failures.empty()) {
                EXPECT_GT(m_failures[0].second, 0u) << m_failures[0].first;
            }
            const auto toldWhileFull = m_failures.size();

            m_disk->free();
            Table expected = refusal.expected;
            if (refusal.afterRoom)
                refusal.afterRoom(*m_repository);
            if (clearing == Clearing::nextWrite) {
                ASSERT_TRUE(m_repository->save(Row{"U-9", "/Docs/z.txt"}));
                expected["U-9"] = "/Docs/z.txt";
                m_batch->flush();
            } else if (!refusal.afterRoom) {
                // Waits for what the file holds; bounded well beyond the retry's pause on a busy machine.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (m_batch->keptCount() > 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            } else {
                m_batch->flush();
            }
            EXPECT_EQ(m_batch->keptCount(), 0u);
            EXPECT_EQ(inMemory(), expected);
            EXPECT_EQ(inFile(), expected) << "the table does not match the memory";
            EXPECT_EQ(m_failures.size(), toldWhileFull) << "nothing was dropped";
        }
    }
}

TEST_F(SQLiteWriteBatchFullDiskTest, ABatchDroppedWhileTheDiskIsFullLeavesTheOlderRowsAndTellsIt)
{
    // The daemon ends before there is room: the table keeps the rows it had (the next start reads them as
    // they are), and the writes left out are told.
    open("dropped");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_repository->save(Row{"U-1", "/Docs/a.txt"}));
    m_batch->flush();
    ASSERT_TRUE(m_disk->fill());
    ASSERT_TRUE(m_repository->remove(Row{"U-1", "/Docs/a.txt"}));
    ASSERT_TRUE(m_repository->save(Row{"U-2", "/Docs/b.txt"}));
    m_batch->flush();
    ASSERT_EQ(m_batch->keptCount(), 2u) << "the disk was not full enough";
    m_repository.reset();
    m_batch.reset();
    ASSERT_EQ(m_failures.size(), 2u);
    EXPECT_EQ(m_failures[1].second, 0u);
    EXPECT_NE(m_failures[1].first.find("2 writes"), std::string::npos) << m_failures[1].first;
    m_disk->free();
    EXPECT_EQ(inFile(), (Table{{"U-1", "/Docs/a.txt"}}));
}
