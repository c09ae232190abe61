// Column reads of the row a query is visiting. The wrapper does not own the statement: the query
// prepares and finalizes it, and the wrapper is valid only inside the per-row callback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3_stmt;

// Used on the thread that runs the query, inside its per-row callback.
class OrvaneDriveStatement {
public:
    explicit OrvaneDriveStatement(sqlite3_stmt* statement) : m_statement(statement) {}

    sqlite3_stmt* statement() const { return m_statement; }

    // Columns are 0-based. A negative or out-of-range column, or SQL NULL, answers none.
    // The column's text as UTF-8; the empty text when SQLite gives no text.
    std::optional<std::string> stringForColumnIndex(int column) const;
    // The column's text taken as a path (up to its first NUL byte), as the drive settings store paths.
    std::optional<std::string> stringWithFileSystemRepresentationForColumnIndex(int column) const;
    // The column's value as a 64-bit signed integer.
    std::optional<std::int64_t> numberForColumnIndex(int column) const;

private:
    bool hasValue(int column) const;

    // Set once in the constructor; owned by the running query.
    sqlite3_stmt* m_statement;
};
