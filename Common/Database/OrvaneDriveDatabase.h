// A thin wrapper over one SQLite connection: open and close, queries with bound arguments and a per-row
// callback, plain SQL with per-row dictionaries, and transactions. Derived classes (the drive-settings
// database) add their tables and mapping.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Database/OrvaneDriveDatabaseStatus.h"

struct sqlite3;
struct sqlite3_stmt;

// Thread-safety: openDatabase and closeDatabase take the object's re-entrant lock; the other operations
// do not. Users serialize their work on one object by holding `databaseLock()` around their calls; the
// connection is used by one thread at a time. Nothing is logged and nothing is thrown: every failure is
// a status with an error of domain "OrvaneDriveDatabase" and SQLite's code.
class OrvaneDriveDatabase {
public:
    using RowCallback = std::function<void(sqlite3_stmt* statement)>;
    // Column name -> text, or null for SQL NULL. Answer non-zero to stop the run.
    using RowBlock = std::function<int(const nlohmann::json& row)>;

    // name none: a private in-memory database; the empty name: SQLite's private temporary database;
    // otherwise the file `name` in `directory`. The connection stays closed.
    OrvaneDriveDatabase(std::filesystem::path directory, std::optional<std::string> name);
    virtual ~OrvaneDriveDatabase();
    OrvaneDriveDatabase(const OrvaneDriveDatabase&) = delete;
    OrvaneDriveDatabase& operator=(const OrvaneDriveDatabase&) = delete;

    // Success when already open. On failure the object stays closed ("Cannot open database <name>").
    OrvaneDriveDatabaseStatus openDatabase();
    // Success when already closed. A failed close keeps the connection ("Cannot close database <name>").
    OrvaneDriveDatabaseStatus closeDatabase();

    // Prepares the SQL, binds arguments 1... up to the smaller of the parameter and argument counts
    // (parameters without an argument stay NULL; surplus arguments are ignored), steps to the end calling
    // `completion` for every row, and finalizes. `arguments`: a JSON array, or none.
    OrvaneDriveDatabaseStatus executeQuery(const std::string& sql, const std::optional<nlohmann::json>& arguments,
                                           const RowCallback& completion);
    OrvaneDriveDatabaseStatus executeQuery(const std::string& sql, const std::optional<nlohmann::json>& arguments);
    OrvaneDriveDatabaseStatus executeQuery(const std::string& sql);
    // Runs the SQL text (several statements allowed) with SQLite's one-shot execution. No arguments can
    // be bound here: never build its text from outside input.
    OrvaneDriveDatabaseStatus executeStatement(const std::string& sql, const RowBlock& block = nullptr);

    OrvaneDriveDatabaseStatus beginTransaction();
    OrvaneDriveDatabaseStatus commit();
    OrvaneDriveDatabaseStatus rollback();

    // Binds by the value's kind: null -> NULL; boolean -> integer 1 or 0; integers -> 64-bit integer
    // (unsigned values above the signed range keep their bits); floating point -> double; text -> text;
    // anything else (objects, arrays, bytes) -> the text of its JSON form.
    OrvaneDriveDatabaseStatus bindObject(const nlohmann::json& value, int index, sqlite3_stmt* statement);

    bool isOpen() const;
    std::recursive_mutex& databaseLock() { return m_lock; }

protected:
    // Set once in the constructor.
    const std::filesystem::path databaseDirectory;
    const std::optional<std::string> databaseName;
    const std::string sqlitePath;

    // Guarded by m_lock for open and close; otherwise by the caller holding databaseLock().
    sqlite3* databaseHandle = nullptr;

private:
    std::string nameForMessages() const { return databaseName.value_or(std::string()); }
    OrvaneDriveDatabaseStatus runTransactionStatement(const char* sql, const std::string& failureMessage);

    mutable std::recursive_mutex m_lock;
};
