/*
 * Counts warnings and listings for one episode behind a single mutex and renders its dates as
 * text. The first warning after a reset sets the id and the start, later warnings and decays move
 * the counter, and each decay that leaves it at 0 writes the end. Only reset() clears the id, so
 * warnings that follow a return to 0 still count under the same id and start.
 */
#include "FileSystem/Diagnostics/Analytics/DKListingNetworkAnalyticsData.h"

#include <ctime>
#include <algorithm>
#include <cstdio>

#include "Platform/Identifiers/UUIDString.h"

DKListingNetworkAnalyticsData::DKListingNetworkAnalyticsData(Now now, MakeUUID makeUUID)
    : m_now(now ? std::move(now) : Now([] { return std::chrono::system_clock::now(); })),
      m_makeUUID(makeUUID ? std::move(makeUUID) : MakeUUID([] { return makeUUIDString(); }))
{
}

std::int64_t DKListingNetworkAnalyticsData::incrementWarningsCounterWithLimit(std::int64_t limit)
{
    MutexLock lock(m_mutex);
    if (!m_values.uuid) {
        m_values.uuid = m_makeUUID();
        m_values.startDate = m_now();
    }
    // With a limit of 10 and a count of 10, the count stays 10 while the total goes on growing. A
    // limit lowered to 4 pulls a count of 8 down to 4 at the next warning.
    m_values.warningsCount = std::min(m_values.warningsCount + 1, limit);
    ++m_values.totalWarningCount;
    return m_values.warningsCount;
}

std::int64_t DKListingNetworkAnalyticsData::decrementWarningsCounterWithLimit()
{
    MutexLock lock(m_mutex);
    m_values.warningsCount = m_values.warningsCount < 1 ? 0 : m_values.warningsCount - 1;
    if (m_values.warningsCount == 0)
        m_values.endDate = m_now();
    return m_values.warningsCount;
}

void DKListingNetworkAnalyticsData::incrementTotalListingCounter()
{
    MutexLock lock(m_mutex);
    ++m_values.totalListingCount;
}

void DKListingNetworkAnalyticsData::reset()
{
    MutexLock lock(m_mutex);
    m_values = Values{};
}

std::string DKListingNetworkAnalyticsData::formatDate(Date date)
{
    auto seconds = std::chrono::system_clock::to_time_t(date);
    // If 12.750 s came back as 13, the difference would be -250 ms; stepping back to 12 gives 750,
    // so the milliseconds stay within 0 to 999.
    if (std::chrono::system_clock::from_time_t(seconds) > date)
        --seconds;  // to_time_t may round up
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                            date - std::chrono::system_clock::from_time_t(seconds))
                            .count();
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(milliseconds));
    return text;
}

std::string DKListingNetworkAnalyticsData::formattedStartDate() const
{
    MutexLock lock(m_mutex);
    return m_values.startDate ? formatDate(*m_values.startDate) : std::string();
}

std::string DKListingNetworkAnalyticsData::formattedEndDate() const
{
    MutexLock lock(m_mutex);
    return m_values.endDate ? formatDate(*m_values.endDate) : std::string();
}

DKListingNetworkAnalyticsData::Values DKListingNetworkAnalyticsData::values() const
{
    MutexLock lock(m_mutex);
    return m_values;
}
