// The writes of the repositories over one shared connection, committed together. A repository applies
// each change in memory at once and queues its statement here; one transaction on the batch's own queue
// takes every write queued when it begins, so a burst of changes (the upload engine's projectors write a
// few rows per file) costs one commit instead of one per row. A write waits at most for the commit that
// runs while it is queued; the destructor and flush() commit what is queued before they return.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/Database/SQLiteDatabase.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

// Thread-safe: all methods. The connection must be one that only this batch writes through (others may
// read): every transaction on it is the batch's. Lock order: m_commitMutex, then m_mutex.
class SQLiteWriteBatch {
public:
    // One statement of a repository, run inside the batch's transaction.
    using Write = std::function<Status()>;
    // Told of a write that failed (its repository's memory holds the change the table lacks).
    using FailureHandler = std::function<void(const Error& error)>;

    static std::shared_ptr<SQLiteWriteBatch> create(std::shared_ptr<SQLiteDatabase> connection, FailureHandler failed = nullptr);
    ~SQLiteWriteBatch();
    SQLiteWriteBatch(const SQLiteWriteBatch&) = delete;
    SQLiteWriteBatch& operator=(const SQLiteWriteBatch&) = delete;

    // Queues the write; a commit of it is on its way when this returns.
    void add(Write write);
    // Commits every write queued before the call, on the calling thread.
    void flush();
    // How many transactions were committed so far.
    std::uint64_t commitCount() const;

private:
    SQLiteWriteBatch(std::shared_ptr<SQLiteDatabase> connection, FailureHandler failed);
    void commitQueued();

    // Set once in the constructor.
    const std::shared_ptr<SQLiteDatabase> m_connection;
    const FailureHandler m_failed;
    // Held for a whole transaction: one at a time.
    mutable Mutex m_commitMutex;
    std::uint64_t m_commits GUARDED_BY(m_commitMutex) = 0;
    mutable Mutex m_mutex;
    std::vector<Write> m_queued GUARDED_BY(m_mutex);
    bool m_commitScheduled GUARDED_BY(m_mutex) = false;
    // Where the commits run; its tasks use this object, so it goes first (declared last): its destructor
    // lets them end before the rest of the object goes.
    const std::shared_ptr<DispatchQueue> m_queue = DispatchQueue::createSerial("com.orvane.sqliteWriteBatch");
};
