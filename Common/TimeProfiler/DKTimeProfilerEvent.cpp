/*
 * Keeps every duration added under one name together with a running sum, and works out the
 * statistics on request. The sum makes the average cheap, while the median sorts a copy of the
 * values on each call. Each method that reads or changes the values locks m_mutex itself, so
 * methods that build on others call them without holding it.
 */
#include "Common/TimeProfiler/DKTimeProfilerEvent.h"

#include <algorithm>
#include <cstdio>

DKTimeProfilerEvent::DKTimeProfilerEvent(std::string name) : m_name(std::move(name)) {}

std::shared_ptr<DKTimeProfilerEvent> DKTimeProfilerEvent::eventWithName(std::string name)
{
    return std::make_shared<DKTimeProfilerEvent>(std::move(name));
}

void DKTimeProfilerEvent::addValue(std::uint64_t nanoseconds)
{
    MutexLock lock(m_mutex);
    m_sum += nanoseconds;  // unsigned: wraps on overflow
    m_values.push_back(nanoseconds);
}

std::vector<std::uint64_t> DKTimeProfilerEvent::values() const
{
    MutexLock lock(m_mutex);
    return m_values;
}

std::uint64_t DKTimeProfilerEvent::sum() const
{
    MutexLock lock(m_mutex);
    return m_sum;
}

float DKTimeProfilerEvent::average() const
{
    MutexLock lock(m_mutex);
    if (m_values.empty())
        return 0;
    // A float holds whole numbers exactly only up to 16777216, so a larger sum may be rounded.
    return static_cast<float>(m_sum) / static_cast<float>(m_values.size());
}

std::uint64_t DKTimeProfilerEvent::median() const
{
    MutexLock lock(m_mutex);
    if (m_values.empty())
        return 0;
    // Sorting a copy keeps m_values in the order added, which values() promises. With 10, 20, 30
    // and 40 the index is 4 / 2 = 2 and the answer is 30.
    auto sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

std::string DKTimeProfilerEvent::description() const
{
    // average() and median() lock m_mutex themselves, so the count is read in a scope of its own
    // that ends before they are called.
    std::size_t count = 0;
    {
        MutexLock lock(m_mutex);
        count = m_values.size();
    }
    // Nanoseconds become milliseconds: 2500000 is printed as 2.500000.
    double averageMilliseconds = static_cast<double>(average() / 1000000.0f);
    double medianMilliseconds = static_cast<double>(static_cast<float>(median()) / 1000000.0f);
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "count=%zu average=%f ms median=%f ms", count, averageMilliseconds,
                  medianMilliseconds);
    // The name is joined on outside the fixed buffer, so its length is not limited by it.
    return "Event: '" + m_name + "' " + numbers;
}
