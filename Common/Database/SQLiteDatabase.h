// One SQLite connection of the daemon: opened with a busy time-out and the two path functions
// ("precomposed_string_with_canonical_mapping" and "apple_lower"), one-shot execution of SQL text,
// prepared statements and immediate transactions. The object owns and closes its connection.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Database/SQLiteError.h"
#include "Common/Database/SQLiteStatement.h"

struct sqlite3;

// Used by one thread at a time (the owner's lock or pool decides which), except for the shared
// connection, which is opened serialized.
class SQLiteDatabase {
public:
    static constexpr int kSharedConnectionFlags = 0x10006;  // read-write, create, full mutex
    static constexpr int kMetadataFlags = 0x6;              // read-write, create
    // A statement that meets another connection's lock waits this long before it fails as busy.
    static constexpr auto kBusyTimeout = std::chrono::milliseconds(5000);

    // path none: a private in-memory database. Fails with `open`.
    static SQLiteResult<std::unique_ptr<SQLiteDatabase>> open(const std::optional<std::string>& path,
                                                              int flags = kMetadataFlags);
    // The raw open used by every wrapper of the project: the handle with the busy time-out set, or the
    // library's message. `withFunctions` registers the two path functions.
    static SQLiteResult<sqlite3*> openHandle(const std::string& path, int flags, bool withFunctions);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // SQL text of one or more statements, no bound values, no rows. Fails with `execute`.
    SQLiteResult<void> execute(const std::string& sql);
    // Fails with `prepare` carrying the SQL text, or "Unknown error occurred" when it holds no statement.
    SQLiteResult<std::unique_ptr<SQLiteStatement>> prepare(const std::string& sql);
    // "BEGIN IMMEDIATE TRANSACTION", the body, then "COMMIT TRANSACTION" or, when the body failed,
    // "ROLLBACK TRANSACTION". A failed begin or commit is the failure `execute` (after a rollback).
    template <typename T>
    SQLiteResult<T> transaction(const std::function<SQLiteResult<T>()>& body)
    {
        if (auto begun = execute("BEGIN IMMEDIATE TRANSACTION"); !begun)
            return std::unexpected(begun.error());
        auto result = body();
        if (!result) {
            (void)execute("ROLLBACK TRANSACTION");
            return result;
        }
        if (auto committed = execute("COMMIT TRANSACTION"); !committed) {
            (void)execute("ROLLBACK TRANSACTION");
            return std::unexpected(committed.error());
        }
        return result;
    }

    std::string lastErrorMessage() const;
    sqlite3* handle() const { return m_database; }

private:
    explicit SQLiteDatabase(sqlite3* database) : m_database(database) {}

    // Set once in the constructor; closed by the destructor.
    sqlite3* m_database;
};
