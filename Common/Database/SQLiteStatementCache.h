// The idle prepared statements of one connection, by their SQL text: a prepare of a text parsed before
// takes its statement instead of parsing the text again (the daemon's repositories prepare the same few
// statements for every row they write or read). Each statement is lent to one user at a time, reset and
// its bindings cleared when it comes back, so it holds no lock while idle. A few statements are kept per
// text and a bounded number in all; the rest are finalized.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Dispatch/Mutex.h"

struct sqlite3_stmt;

// Owner: the connection (SQLiteDatabase), which lets it go before it closes; statements lent reach it
// weakly and are finalized instead once it is gone. Thread-safe: all methods (a statement may go back
// from another thread than the one that took it).
class SQLiteStatementCache {
public:
    static constexpr std::size_t kKeptPerText = 4;
    static constexpr std::size_t kKeptInAll = 128;

    SQLiteStatementCache() = default;
    ~SQLiteStatementCache();
    SQLiteStatementCache(const SQLiteStatementCache&) = delete;
    SQLiteStatementCache& operator=(const SQLiteStatementCache&) = delete;

    // An idle statement of the text, ready to bind from the first parameter; null when none is idle.
    sqlite3_stmt* take(const std::string& sql) EXCLUDES(m_mutex);
    // A statement taken or prepared for the text comes back: reset and kept, or finalized when enough are.
    void giveBack(std::string sql, sqlite3_stmt* statement) EXCLUDES(m_mutex);

private:
    Mutex m_mutex;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> m_idle GUARDED_BY(m_mutex);
    std::size_t m_count GUARDED_BY(m_mutex) = 0;
};
