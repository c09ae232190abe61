// One prepared statement with positional binding: values are bound in order at boundParameters + 1, the
// statement is stepped for rows or once for a change, and it is finalized when the object goes (or, made
// by its connection's prepare, handed back to the connection's idle statements, reset, for the next
// prepare of the same text).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Database/SQLiteError.h"

struct sqlite3;
struct sqlite3_stmt;
class SQLiteStatementCache;

// Used by one thread at a time (its owner's lock or pool decides which).
class SQLiteStatement {
public:
    SQLiteStatement(sqlite3* connection, sqlite3_stmt* statement) : m_connection(connection), m_statement(statement) {}
    // A statement of `sql` that goes back to `cache` (while it lives) instead of being finalized.
    SQLiteStatement(sqlite3* connection, sqlite3_stmt* statement, std::weak_ptr<SQLiteStatementCache> cache, std::string sql)
        : m_connection(connection), m_statement(statement), m_cache(std::move(cache)), m_sql(std::move(sql))
    {
    }
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Each binds at the next position; none binds NULL. A failed bind leaves boundParameters unchanged and
    // carries the library's result code.
    SQLiteResult<void> bind(const std::optional<std::string>& text);
    SQLiteResult<void> bind(std::int64_t value);
    SQLiteResult<void> bind(const std::optional<std::int64_t>& value);
    SQLiteResult<void> bind(double value);

    // Steps while the library answers a row and collects the transform of each. Any answer other than a
    // row or done is the failure `step` with the connection's message (never an empty list).
    template <typename T>
    SQLiteResult<std::vector<T>> rows(const std::function<T(sqlite3_stmt*)>& transform)
    {
        std::vector<T> result;
        for (;;) {
            int code = stepOnce();
            if (code == kRow) {
                result.push_back(transform(m_statement));
                continue;
            }
            if (code == kDone)
                return result;
            return std::unexpected(stepError());
        }
    }
    // Steps while the library answers a row and calls `visit` with each; the failure `step` as for rows().
    SQLiteResult<void> eachRow(const std::function<void(sqlite3_stmt*)>& visit)
    {
        for (;;) {
            int code = stepOnce();
            if (code == kRow) {
                visit(m_statement);
                continue;
            }
            if (code == kDone)
                return {};
            return std::unexpected(stepError());
        }
    }
    // One step that must end with done (inserts, updates, deletes).
    SQLiteResult<void> stepDone();
    // Ready for reuse: boundParameters back to 0, the statement reset and its bindings cleared.
    void reset();

    sqlite3_stmt* statement() const { return m_statement; }
    int boundParameters() const { return m_boundParameters; }

    // Column reads of the current row (0-based). Text: none for NULL.
    static std::optional<std::string> text(sqlite3_stmt* statement, int column);
    static std::optional<std::int64_t> integer(sqlite3_stmt* statement, int column);
    static std::optional<double> real(sqlite3_stmt* statement, int column);

private:
    static constexpr int kRow = 100;
    static constexpr int kDone = 101;
    int stepOnce();
    SQLiteError stepError() const;

    // Set once in the constructor; the connection is owned by the database object.
    sqlite3* m_connection;
    sqlite3_stmt* m_statement;
    std::weak_ptr<SQLiteStatementCache> m_cache;  // none: finalized by the destructor
    std::string m_sql;                             // the text it was prepared from, when cached
    int m_boundParameters = 0;
};
