/*
 * Keeps idle statements in per-text stacks guarded by one mutex. take() passes ownership to the
 * caller and giveBack() takes it back, finalizing whatever exceeds the limits.
 */
#include "Common/Database/SQLiteStatementCache.h"

#include <sqlite3.h>

SQLiteStatementCache::~SQLiteStatementCache()
{
    MutexLock lock(m_mutex);
    for (auto& [sql, statements] : m_idle)
        for (auto* statement : statements)
            sqlite3_finalize(statement);
}

sqlite3_stmt* SQLiteStatementCache::take(const std::string& sql)
{
    MutexLock lock(m_mutex);
    auto found = m_idle.find(sql);
    // A text whose statements are all lent out keeps its empty list in the map, so finding the key
    // is not enough.
    if (found == m_idle.end() || found->second.empty())
        return nullptr;
    auto* statement = found->second.back();
    found->second.pop_back();
    --m_count;
    return statement;
}

void SQLiteStatementCache::giveBack(std::string sql, sqlite3_stmt* statement)
{
    // Reset outside the lock: it ends the statement's read of the database (and may take the connection's
    // own mutex).
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    {
        MutexLock lock(m_mutex);
        if (m_count < kKeptInAll) {
            auto& kept = m_idle[std::move(sql)];
            // With four idle statements of a text, a fifth falls through to the finalize below,
            // which runs after the lock is released.
            if (kept.size() < kKeptPerText) {
                kept.push_back(statement);
                ++m_count;
                return;
            }
        }
    }
    sqlite3_finalize(statement);
}
