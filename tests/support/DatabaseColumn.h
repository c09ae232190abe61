// The values of one column of a table in every SQLite database of one name below a folder, read while the
// program that writes them may run: for tests that look at a daemon's journals from outside.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "Common/Database/SQLiteDatabase.h"
#include "tests/support/FilesBelow.h"

// None while there is no such file or table.
inline std::set<std::string> databaseColumnBelow(const std::filesystem::path& folder, const std::string& fileName,
                                                 const std::string& table, const std::string& column)
{
    std::set<std::string> values;
    for (const auto& file : filesBelow(folder)) {
        if (file.filename() != fileName)
            continue;
        auto database = SQLiteDatabase::open(file.string(), 0x1 /* read-only */);
        if (!database)
            continue;
        auto statement = (*database)->prepare("SELECT " + column + " FROM " + table);
        if (!statement)
            continue;
        auto rows = (*statement)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or(""); });
        if (rows)
            values.insert(rows->begin(), rows->end());
    }
    return values;
}
