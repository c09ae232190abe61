#include "FileSystem/Metadata/Repositories/SQLiteWriteBatch.h"

#include <sqlite3.h>

#include <iterator>
#include <optional>

std::shared_ptr<SQLiteWriteBatch> SQLiteWriteBatch::create(std::shared_ptr<SQLiteDatabase> connection, FailureHandler failed,
                                                           KeptWrittenHandler keptWritten)
{
    auto batch = std::shared_ptr<SQLiteWriteBatch>(new SQLiteWriteBatch(std::move(connection), std::move(failed), std::move(keptWritten)));
    batch->m_self = batch;
    return batch;
}

SQLiteWriteBatch::SQLiteWriteBatch(std::shared_ptr<SQLiteDatabase> connection, FailureHandler failed, KeptWrittenHandler keptWritten)
    : m_connection(std::move(connection)), m_failed(std::move(failed)), m_keptWritten(std::move(keptWritten))
{
}

SQLiteWriteBatch::~SQLiteWriteBatch()
{
    commitQueued();
    MutexLock commit(m_commitMutex);
    if (m_kept.empty() || !m_failed)
        return;
    // The table keeps its older rows for these; the next start reads it as it is.
    m_failed(Error::make(SQLiteDriverError::kDomain, static_cast<int>(SQLiteDriverError::Kind::updatingFailed),
                         std::to_string(m_kept.size()) + " writes the disk refused are left out of the table"),
             0);
}

bool SQLiteWriteBatch::refusedByDisk(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

void SQLiteWriteBatch::add(Write write)
{
    {
        MutexLock lock(m_mutex);
        m_queued.push_back(std::move(write));
        if (m_commitScheduled)
            return;
        m_commitScheduled = true;
    }
    // The writes queued until the commit begins go with it.
    m_queue->async([this] { commitQueued(); });
}

void SQLiteWriteBatch::flush() { commitQueued(); }

std::uint64_t SQLiteWriteBatch::commitCount() const
{
    MutexLock lock(m_commitMutex);
    return m_commits;
}

std::size_t SQLiteWriteBatch::keptCount() const
{
    MutexLock lock(m_commitMutex);
    return m_kept.size();
}

void SQLiteWriteBatch::scheduleRetryLocked()
{
    if (m_retryScheduled)
        return;
    m_retryScheduled = true;
    m_queue->after(kRetryPause, [weak = m_self] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            MutexLock commit(self->m_commitMutex);
            self->m_retryScheduled = false;
        }
        self->commitQueued();
    });
}

void SQLiteWriteBatch::commitQueued()
{
    MutexLock commit(m_commitMutex);
    // The kept writes come first: each later write of the same row lands after them.
    const std::size_t keptBefore = m_kept.size();
    std::vector<Write> writes = std::exchange(m_kept, {});
    {
        MutexLock lock(m_mutex);
        std::move(m_queued.begin(), m_queued.end(), std::back_inserter(writes));
        m_queued.clear();
        m_commitScheduled = false;
    }
    if (writes.empty())
        return;
    std::vector<Error> failures;
    std::optional<Error> refused;
    // A write that fails leaves the others in: each row is its repository's own. One the disk refuses ends
    // the transaction (SQLite may have rolled it back already), and all of it is kept.
    auto committed = m_connection->transaction<void>([&]() -> SQLiteResult<void> {
        failures.clear();
        for (const auto& write : writes) {
            if (auto written = write(); !written) {
                if (refusedByDisk(written.error().underlying.code)) {
                    refused = written.error().toError();
                    return std::unexpected(written.error().underlying);
                }
                failures.push_back(written.error().toError());
            }
        }
        return {};
    });
    if (committed) {
        ++m_commits;
    } else if (refusedByDisk(committed.error().code)) {
        // Tried again with the writes that follow; those the table refuses are told when they are dropped.
        failures.clear();
        if (!refused)
            refused = committed.error().toError();
        m_kept = std::move(writes);
    } else {
        // The transaction itself could not be had or kept: each write on its own, in order, until the disk
        // refuses one, which is kept with all that follow it.
        failures.assign(1, committed.error().toError());
        for (auto write = writes.begin(); write != writes.end(); ++write) {
            auto written = (*write)();
            if (written)
                continue;
            if (refusedByDisk(written.error().underlying.code)) {
                refused = written.error().toError();
                m_kept.assign(std::make_move_iterator(write), std::make_move_iterator(writes.end()));
                break;
            }
            failures.push_back(written.error().toError());
        }
    }
    if (m_failed)
        for (const auto& failure : failures)
            m_failed(failure, 0);
    if (!m_kept.empty()) {
        if (keptBefore == 0 && m_failed)
            m_failed(*refused, m_kept.size());
        scheduleRetryLocked();
    } else if (keptBefore > 0 && m_keptWritten) {
        m_keptWritten(keptBefore);
    }
}
