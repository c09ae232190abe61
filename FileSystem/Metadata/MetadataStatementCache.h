// The prepared statements of one metadata connection, by key: prepared on first use, reset and reused
// afterwards. Shared by the SQL reader and writer of a connection's owner.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Common/Database/SQLiteDatabase.h"

// Thread-safe: no; used by the one thread that holds the connection.
class MetadataStatementCache {
public:
    // `database` must outlive the cache.
    explicit MetadataStatementCache(SQLiteDatabase& database) : m_database(database) {}

    // The statement for `key`, reset for new bindings; prepared from `sql` the first time. A failed
    // prepare stores nothing.
    SQLiteResult<SQLiteStatement*> statement(const std::string& key, const char* sql)
    {
        if (auto found = m_statements.find(key); found != m_statements.end()) {
            found->second->reset();
            return found->second.get();
        }
        auto prepared = m_database.prepare(sql);
        if (!prepared)
            return std::unexpected(prepared.error());
        auto* raw = prepared->get();
        m_statements.emplace(key, std::move(*prepared));
        return raw;
    }
    SQLiteDatabase& database() { return m_database; }

private:
    // Set once in the constructor.
    SQLiteDatabase& m_database;
    std::map<std::string, std::unique_ptr<SQLiteStatement>> m_statements;
};
