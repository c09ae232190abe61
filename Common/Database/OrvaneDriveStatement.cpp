/*
 * Reads single columns of the row that a running query stands on, with isNull() screening each
 * read first. The two text readers differ at an embedded NUL: for the five bytes "ab\0cd" the
 * file-system one gives "ab", the other all five.
 */
#include "Common/Database/OrvaneDriveStatement.h"

#include <cstring>

#include <sqlite3.h>

// The order matters: a null statement or a column outside the row is settled before SQLite is
// asked for the type. With three columns, index 3 counts as null.
bool OrvaneDriveStatement::isNull(int column) const
{
    return !m_statement || column < 0 || column >= sqlite3_column_count(m_statement) ||
           sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::optional<std::string> OrvaneDriveStatement::stringWithFileSystemRepresentationForColumnIndex(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return text ? std::string(text, std::strlen(text)) : std::string();
}

std::optional<std::string> OrvaneDriveStatement::stringForColumnIndex(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!text)
        return std::string();
    // The byte count is asked for after the text, so it measures the UTF-8 form just produced.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::optional<std::int64_t> OrvaneDriveStatement::numberForColumnIndex(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return sqlite3_column_int64(m_statement, column);
}
