// A thin wrapper over one SQLite connection for the databases that derive from it (the drive store's
// "Drives.db"): open and close, queries with bound arguments and a per-row callback, plain SQL text with a
// per-row dictionary, and transactions. Every operation answers an OrvaneDriveDatabaseStatus; nothing is
// logged or thrown here. The connection is the project's SQLiteDatabase.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Database/OrvaneDriveDatabaseStatus.h"
#include "Common/Database/SQLiteDatabase.h"
#include "Platform/Dispatch/Mutex.h"

struct sqlite3_stmt;

// Thread-safe: every operation holds the object's re-entrant lock, which derived classes take around a
// run of operations (databaseLock()). Per-row callbacks run with it held: they may call this object, and
// must not wait for another thread that does.
class OrvaneDriveDatabase {
public:
    // A value bound to a query parameter, by its kind: none is NULL; a boolean and the integers up to 32
    // bits bind as 32-bit integers, unsigned 32-bit and 64-bit ones as 64-bit integers (unsigned with the
    // same bits), floats and doubles as doubles, texts as UTF-8 text.
    using Argument =
        std::variant<std::monostate, bool, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double, std::string>;
    // Called with the statement of each result row; wrap it in an OrvaneDriveStatement to read it.
    using RowCallback = std::function<void(sqlite3_stmt*)>;
    // Called with each result row as an object from column name to text or null; non-zero stops the run.
    using RowBlock = std::function<int(const nlohmann::json& row)>;

    // `name` none: a private in-memory database; empty: SQLite's private temporary database; otherwise the
    // file `name` in `directory`. Opens nothing.
    OrvaneDriveDatabase(std::filesystem::path directory, std::optional<std::string> name);
    virtual ~OrvaneDriveDatabase();
    OrvaneDriveDatabase(const OrvaneDriveDatabase&) = delete;
    OrvaneDriveDatabase& operator=(const OrvaneDriveDatabase&) = delete;

    // Opens sqlitePath() read-write, creating the file when missing; success at once when open. A failure
    // ("Cannot open database <name>", SQLite's code) leaves the object closed, so a later call may open.
    virtual OrvaneDriveDatabaseStatus openDatabase();
    // Success at once when closed.
    OrvaneDriveDatabaseStatus closeDatabase();

    // Prepares the SQL text, binds the arguments to parameters 1, 2, ... (parameters beyond the arguments
    // stay NULL, arguments beyond the parameters are ignored; the first failed bind is the answer), steps
    // to the end calling `completion` (may be empty) for each row, and answers success when the last step
    // was done. Failures: "Cannot execute query for database: <name>" with SQLite's code.
    OrvaneDriveDatabaseStatus executeQuery(const std::string& sql, const std::vector<Argument>& arguments = {},
                                           const RowCallback& completion = {});
    // Runs SQL text of one or more statements with SQLite's one-shot execution, handing each result row
    // to `block` (may be empty). Failures, also a run the block stopped (SQLite's abort code):
    // "Cannot execute statement for database: <name>".
    OrvaneDriveDatabaseStatus executeStatement(const std::string& sql, const RowBlock& block = {});

    // "BEGIN TRANSACTION;", "COMMIT;" and "ROLLBACK;": the connection keeps the transaction, so a commit
    // or rollback without a begin fails with SQLite's error.
    OrvaneDriveDatabaseStatus beginTransaction();
    OrvaneDriveDatabaseStatus commit();
    OrvaneDriveDatabaseStatus rollback();

    // Binds `value` at the 1-based `index`, which must be the statement's next position.
    // Failure: "Cannot bind object at index <index> for database <name>" with SQLite's code.
    OrvaneDriveDatabaseStatus bindObject(const Argument& value, int index, SQLiteStatement& statement);

    bool isOpen() const;

protected:
    const std::filesystem::path& databaseDirectory() const { return m_databaseDirectory; }
    const std::optional<std::string>& databaseName() const { return m_databaseName; }
    // What SQLite opens: ":memory:", the empty text, or the directory and the name joined.
    const std::string& sqlitePath() const { return m_sqlitePath; }
    // The lock every operation takes; re-entrant.
    RecursiveMutex& databaseLock() const RETURN_CAPABILITY(m_lock) { return m_lock; }

private:
    // The name as messages show it (the empty text when none).
    std::string shownName() const { return m_databaseName.value_or(""); }
    OrvaneDriveDatabaseStatus failure(int code, const std::string& what) const;
    OrvaneDriveDatabaseStatus runControl(const char* sql, const std::string& what) REQUIRES(m_lock);

    // Set once in the constructor.
    const std::filesystem::path m_databaseDirectory;
    const std::optional<std::string> m_databaseName;
    const std::string m_sqlitePath;
    mutable RecursiveMutex m_lock;
    // Guarded by m_lock: the open connection, none while closed.
    std::unique_ptr<SQLiteDatabase> m_databaseHandle GUARDED_BY(m_lock);
};
