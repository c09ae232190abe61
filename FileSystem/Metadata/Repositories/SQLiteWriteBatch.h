// The writes of the repositories over one shared connection, committed together. A repository applies
// each change in memory at once and queues its statement here; one transaction on the batch's own queue
// takes every write queued when it begins, so a burst of changes (the upload engine's projectors write a
// few rows per file) costs one commit instead of one per row. A write waits at most for the commit that
// runs while it is queued; the destructor and flush() commit what is queued before they return.
//
// A transaction the disk refuses (full, or failing to write) leaves none of its writes in the table: they
// are kept, in the order they came, ahead of every later write, and go in with the next commit, which a
// write queued meanwhile starts and a timer on the batch's queue starts every kRetryPause while nothing
// else comes. So the table ends as the memory is once the disk has room again, and two writes of one row
// reach it in their order. Nothing waits for the room: the calling thread only queues.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Metadata/Repositories/SQLiteDriverError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

// Thread-safe: all methods. The connection must be one that only this batch writes through (others may
// read): every transaction on it is the batch's. Lock order: m_commitMutex, then m_mutex.
class SQLiteWriteBatch {
public:
    // How long kept writes wait for their next try while no other write comes.
    static constexpr auto kRetryPause = std::chrono::seconds(2);

    // One statement of a repository, run inside the batch's transaction.
    using Write = std::function<std::expected<void, SQLiteDriverError>()>;
    // Told of a write that failed. kept 0: the table refused the write itself, which is dropped (its
    // repository's memory holds the change the table lacks). kept > 0: the disk refused the commit, and
    // that many writes are now kept to be tried again; told once, when the batch begins to keep writes.
    using FailureHandler = std::function<void(const Error& error, std::size_t kept)>;
    // Told that the writes kept so far are in the table now, and how many they were.
    using KeptWrittenHandler = std::function<void(std::size_t count)>;

    static std::shared_ptr<SQLiteWriteBatch> create(std::shared_ptr<SQLiteDatabase> connection, FailureHandler failed = nullptr,
                                                    KeptWrittenHandler keptWritten = nullptr);
    // Tries once more to commit what is queued and kept; what the disk still refuses then is told to the
    // failure handler (kept 0) and left out of the table.
    ~SQLiteWriteBatch();
    SQLiteWriteBatch(const SQLiteWriteBatch&) = delete;
    SQLiteWriteBatch& operator=(const SQLiteWriteBatch&) = delete;

    // Queues the write; a commit of it is on its way when this returns.
    void add(Write write);
    // Commits every write queued before the call, and those kept, on the calling thread (one try).
    void flush();
    // How many transactions were committed so far.
    std::uint64_t commitCount() const;
    // How many writes are kept because the disk refused them.
    std::size_t keptCount() const;

    // Whether an SQLite result code tells that the disk refused to take the write (no room, or a failing
    // write), not that the statement itself is wrong: such a write is kept, not dropped.
    static bool refusedByDisk(int code);

private:
    SQLiteWriteBatch(std::shared_ptr<SQLiteDatabase> connection, FailureHandler failed, KeptWrittenHandler keptWritten);
    // Commits the kept writes, then the queued ones; keeps them all when the disk refuses.
    void commitQueued();
    void scheduleRetryLocked() REQUIRES(m_commitMutex);

    // Set once in create() and the constructor.
    const std::shared_ptr<SQLiteDatabase> m_connection;
    const FailureHandler m_failed;
    const KeptWrittenHandler m_keptWritten;
    std::weak_ptr<SQLiteWriteBatch> m_self;
    // Held for a whole transaction: one at a time.
    mutable Mutex m_commitMutex;
    std::uint64_t m_commits GUARDED_BY(m_commitMutex) = 0;
    // Writes of transactions the disk refused, oldest first; they go before any write queued after them.
    std::vector<Write> m_kept GUARDED_BY(m_commitMutex);
    bool m_retryScheduled GUARDED_BY(m_commitMutex) = false;
    mutable Mutex m_mutex;
    std::vector<Write> m_queued GUARDED_BY(m_mutex);
    bool m_commitScheduled GUARDED_BY(m_mutex) = false;
    // Where the commits run; its tasks use this object, so it goes first (declared last): its destructor
    // lets them end before the rest of the object goes.
    const std::shared_ptr<DispatchQueue> m_queue = DispatchQueue::createSerial("com.orvane.sqliteWriteBatch");
};
