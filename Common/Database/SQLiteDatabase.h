// One SQLite connection, the only way the project reaches SQLite (the daemon's metadata, upload and legacy
// databases, the application's drive store): opened with a busy time-out and the two path functions
// ("precomposed_string_with_canonical_mapping" and "apple_lower"), one-shot execution of SQL text,
// prepared statements with bound values and immediate transactions. The object owns and closes its
// connection.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Database/SQLiteError.h"
#include "Common/Database/SQLiteStatement.h"

struct sqlite3;
class SQLiteStatementCache;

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
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // SQL text of one or more statements, no bound values, no rows. Fails with `execute`.
    SQLiteResult<void> execute(const std::string& sql);
    // Fails with `prepare` carrying the SQL text, or "Unknown error occurred" when it holds no statement.
    // A text prepared before takes an idle statement of it when there is one (SQLiteStatementCache): the
    // statement the caller gets is its own until it lets it go either way.
    SQLiteResult<std::unique_ptr<SQLiteStatement>> prepare(const std::string& sql);
    // Prepares the statement and binds the values in order (texts, none for NULL, 64-bit integers,
    // doubles); the first failure is the result.
    template <class... Values>
    SQLiteResult<std::unique_ptr<SQLiteStatement>> prepare(const std::string& sql, const Values&... values)
    {
        auto statement = prepare(sql);
        if (!statement)
            return statement;
        SQLiteResult<void> bound;
        ((bound = bound ? (*statement)->bind(values) : bound), ...);
        if (!bound)
            return std::unexpected(bound.error());
        return statement;
    }
    // "BEGIN IMMEDIATE TRANSACTION", the body, then "COMMIT TRANSACTION" or, when the body failed,
    // "ROLLBACK TRANSACTION". A failed begin or commit is the failure `execute` (after a rollback). A
    // connection used by one thread at a time parses the three statements once and keeps them.
    template <typename T>
    SQLiteResult<T> transaction(const std::function<SQLiteResult<T>()>& body)
    {
        return bracketed<SQLiteResult<T>>(body, [](const SQLiteError& error) { return error; });
    }
    // The same for a body that fails with the project's Error; the layer's own failures become Errors.
    Status transaction(const std::function<Status()>& body)
    {
        return bracketed<Status>(body, [](const SQLiteError& error) { return error.toError(); });
    }

    std::string lastErrorMessage() const;
    sqlite3* handle() const { return m_database; }

private:
    SQLiteDatabase(sqlite3* database, bool keepsStatements);

    enum class TransactionStep { begin, commit, rollback };
    // The step's statement, as `execute` would run it (and fail with `execute`), through the kept
    // statement where the connection keeps them.
    SQLiteResult<void> transactionStep(TransactionStep step);

    template <typename Result, typename Body, typename Failure>
    Result bracketed(const Body& body, const Failure& failure)
    {
        if (auto begun = transactionStep(TransactionStep::begin); !begun)
            return std::unexpected(failure(begun.error()));
        auto result = body();
        if (!result) {
            (void)transactionStep(TransactionStep::rollback);
            return result;
        }
        if (auto committed = transactionStep(TransactionStep::commit); !committed) {
            (void)transactionStep(TransactionStep::rollback);
            return std::unexpected(failure(committed.error()));
        }
        return result;
    }

    // Set once in the constructor; closed by the destructor.
    sqlite3* m_database;
    // Whether the transaction statements are kept: not on a connection opened for several threads at once,
    // which would share them.
    const bool m_keepsStatements;
    std::unique_ptr<SQLiteStatement> m_transactionStatements[3];  // by TransactionStep
    // The idle statements that prepare() lends again; let go (finalizing them) before the connection closes.
    std::shared_ptr<SQLiteStatementCache> m_statementCache;
};
