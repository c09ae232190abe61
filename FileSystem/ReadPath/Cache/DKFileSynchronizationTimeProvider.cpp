/*
 * Remembers a time for each lower-cased path and tells from it whether the file counts as closed.
 * The clock can be passed in; without one, the system clock is used.
 */
#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"

#include "Common/Unicode/Unicode.h"

namespace {
constexpr double kSeconds1970To2001 = 978307200.0;
}

DKFileSynchronizationTimeProvider::DKFileSynchronizationTimeProvider(Now now)
    : m_now(now ? std::move(now) : Now([] { return Clock::now(); }))
{
}

double DKFileSynchronizationTimeProvider::nowSince2001() const
{
    return std::chrono::duration<double>(m_now().time_since_epoch()).count() - kSeconds1970To2001;
}

void DKFileSynchronizationTimeProvider::updateSynchronizationTimeForPath(const std::string& path)
{
    auto key = Unicode::lowercased(path);
    const double now = nowSince2001();
    MutexLock lock(m_mutex);
    m_times.insert_or_assign(std::move(key), now);
}

double DKFileSynchronizationTimeProvider::synchronizationTimeForPath(const std::string& path)
{
    auto key = Unicode::lowercased(path);
    const double now = nowSince2001();
    MutexLock lock(m_mutex);
    auto found = m_times.find(key);
    if (found == m_times.end())
        return 0;
    if (now - found->second >= static_cast<double>(kClosedAfter.count())) {
        m_times.erase(found);  // expired: the entry is gone as from an expiring cache
        return 0;
    }
    return found->second;
}

bool DKFileSynchronizationTimeProvider::isFileClosedAtPath(const std::string& path)
{
    // Without a record the time is 0, so the difference is the full count since 2001 and the file
    // counts as closed. A file recorded at 1000 is open at 1009 and closed at 1010, when the
    // lookup expires the record.
    return nowSince2001() - synchronizationTimeForPath(path) > static_cast<double>(kClosedAfter.count());
}
