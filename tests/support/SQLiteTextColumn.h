// Reads a SQLite file as another process would: through a read-only connection of its own.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Common/Database/SQLiteDatabase.h"

// The text of the first column of every row `query` gives in `file`; a file or query that cannot be read
// fails the test and gives nothing.
inline std::set<std::string> textColumnOf(const std::filesystem::path& file, const std::string& query)
{
    std::set<std::string> values;
    auto database = SQLiteDatabase::open(file.string(), 0x1 /* read-only */);
    EXPECT_TRUE(database);
    if (!database)
        return values;
    auto statement = (*database)->prepare(query);
    EXPECT_TRUE(statement);
    if (!statement)
        return values;
    auto rows = (*statement)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or(""); });
    EXPECT_TRUE(rows);
    if (rows)
        values.insert(rows->begin(), rows->end());
    return values;
}
