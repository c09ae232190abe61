#include "FileSystem/Metadata/Repositories/SQLiteWriteBatch.h"

std::shared_ptr<SQLiteWriteBatch> SQLiteWriteBatch::create(std::shared_ptr<SQLiteDatabase> connection, FailureHandler failed)
{
    return std::shared_ptr<SQLiteWriteBatch>(new SQLiteWriteBatch(std::move(connection), std::move(failed)));
}

SQLiteWriteBatch::SQLiteWriteBatch(std::shared_ptr<SQLiteDatabase> connection, FailureHandler failed)
    : m_connection(std::move(connection)), m_failed(std::move(failed))
{
}

SQLiteWriteBatch::~SQLiteWriteBatch() { commitQueued(); }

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

void SQLiteWriteBatch::commitQueued()
{
    MutexLock commit(m_commitMutex);
    std::vector<Write> writes;
    {
        MutexLock lock(m_mutex);
        writes = std::exchange(m_queued, {});
        m_commitScheduled = false;
    }
    if (writes.empty())
        return;
    std::vector<Error> failures;
    // A write that fails leaves the others in: each row is its repository's own.
    auto committed = m_connection->transaction([&]() -> Status {
        for (const auto& write : writes)
            if (auto written = write(); !written)
                failures.push_back(written.error());
        return {};
    });
    if (committed) {
        ++m_commits;
    } else {
        // The transaction itself could not be had or kept: each write on its own.
        failures.assign(1, committed.error());
        for (const auto& write : writes)
            if (auto written = write(); !written)
                failures.push_back(written.error());
    }
    if (m_failed)
        for (const auto& failure : failures)
            m_failed(failure);
}
