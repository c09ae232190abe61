// The columns of the row a drive-database query is visiting, read inside its per-row callback. It does
// not own the statement: the query prepares and finalizes it, so the object is valid only in the callback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3_stmt;

// Used on the querying thread, inside one per-row callback.
class OrvaneDriveStatement {
public:
    // `statement` must stay prepared and on its row while the object is used.
    explicit OrvaneDriveStatement(sqlite3_stmt* statement) : m_statement(statement) {}

    // Columns count from 0. A negative column, one past the row's end, or SQL NULL answers none.
    // The column's text as a file-system path: up to its first NUL byte (no text pointer: the empty text).
    std::optional<std::string> stringWithFileSystemRepresentationForColumnIndex(int column) const;
    // The column's UTF-8 text, every byte of it (no text pointer: the empty text).
    std::optional<std::string> stringForColumnIndex(int column) const;
    // The column's value as a 64-bit signed integer.
    std::optional<std::int64_t> numberForColumnIndex(int column) const;

    sqlite3_stmt* statement() const { return m_statement; }

private:
    bool isNull(int column) const;

    // Set once in the constructor; owned by the running query.
    sqlite3_stmt* const m_statement;
};
