/*
 * Wraps a prepared statement through its cycle of binding, stepping and reading columns. The bind
 * overloads share one counter that picks the next position, so callers bind in the order of the
 * SQL parameters, and reset() must come before the statement is bound and stepped again. Failures
 * become SQLiteError values, with step failures taking their text from the connection. On
 * destruction the statement goes to the cache it came from, or is finalized.
 */
#include "Common/Database/SQLiteStatement.h"

#include <sqlite3.h>

#include "Common/Database/SQLiteStatementCache.h"

SQLiteStatement::~SQLiteStatement()
{
    // Locking the weak pointer keeps the cache alive during the hand-over; once the cache is gone
    // the statement is finalized here.
    if (auto cache = m_cache.lock()) {
        cache->giveBack(std::move(m_sql), m_statement);
        return;
    }
    sqlite3_finalize(m_statement);
}

SQLiteResult<void> SQLiteStatement::bind(const std::optional<std::string>& text)
{
    // SQLite numbers parameters from 1: after two successful binds the counter is 2 and this value
    // goes to position 3.
    const int position = m_boundParameters + 1;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away before the
    // step. An empty string is bound as empty text, not as NULL.
    int code = text ? sqlite3_bind_text(m_statement, position, text->data(), static_cast<int>(text->size()),
                                        SQLITE_TRANSIENT)
                    : sqlite3_bind_null(m_statement, position);
    if (code != SQLITE_OK) {
        std::string what = text ? *text : std::string("NULL");
        return std::unexpected(
            SQLiteError{SQLiteErrorKind::bind, "Binding " + what + " for " + std::to_string(position) + " failed", code});
    }
    ++m_boundParameters;
    return {};
}

SQLiteResult<void> SQLiteStatement::bind(std::int64_t value)
{
    const int position = m_boundParameters + 1;
    if (int code = sqlite3_bind_int64(m_statement, position, value); code != SQLITE_OK)
        return std::unexpected(SQLiteError{SQLiteErrorKind::bind, "Binding " + std::to_string(value) + " for " +
                                                                      std::to_string(position) + " failed", code});
    ++m_boundParameters;
    return {};
}

SQLiteResult<void> SQLiteStatement::bind(const std::optional<std::int64_t>& value)
{
    if (value)
        return bind(*value);
    // The typed empty optional selects the text overload, which binds NULL and advances the
    // position like a value would.
    return bind(std::optional<std::string>());
}

SQLiteResult<void> SQLiteStatement::bind(double value)
{
    const int position = m_boundParameters + 1;
    if (int code = sqlite3_bind_double(m_statement, position, value); code != SQLITE_OK)
        return std::unexpected(SQLiteError{SQLiteErrorKind::bind, "Binding " + std::to_string(value) + " for " +
                                                                      std::to_string(position) + " failed", code});
    ++m_boundParameters;
    return {};
}

int SQLiteStatement::stepOnce()
{
    return sqlite3_step(m_statement);
}

// Reads the connection's latest error, so it has to be called before anything else uses that
// connection.
SQLiteError SQLiteStatement::stepError() const
{
    const char* message = sqlite3_errmsg(m_connection);
    // The mask reduces an extended code to its primary one: 2067 (unique constraint) becomes 19
    // (constraint).
    return SQLiteError{SQLiteErrorKind::step, message && *message ? message : SQLiteError::kUnknownError,
                       sqlite3_extended_errcode(m_connection) & 0xff};
}

SQLiteResult<void> SQLiteStatement::stepDone()
{
    int code = stepOnce();
    // A returned row counts as failure as well, so statements that yield rows belong in rows() or
    // eachRow().
    if (code != SQLITE_DONE)
        return std::unexpected(stepError());
    return {};
}

void SQLiteStatement::reset()
{
    m_boundParameters = 0;
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps the bound values; without this call a parameter left unbound next time
    // would reuse the old one.
    sqlite3_clear_bindings(m_statement);
}

std::optional<std::string> SQLiteStatement::text(sqlite3_stmt* statement, int column)
{
    // The type is checked before the read below, since sqlite3_column_text may convert the value
    // and make the type undefined.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // Asked after sqlite3_column_text, so the size is that of the UTF-8 form; using it also keeps
    // embedded zero bytes.
    int size = sqlite3_column_bytes(statement, column);
    return std::string(bytes ? bytes : "", static_cast<size_t>(size));
}

std::optional<std::int64_t> SQLiteStatement::integer(sqlite3_stmt* statement, int column)
{
    // sqlite3_column_int64 gives 0 for NULL, so without this check NULL and a stored 0 would look
    // the same.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(statement, column);
}

std::optional<double> SQLiteStatement::real(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(statement, column);
}
