/*
 * Pushes and reads go through one serial queue, so a read sees the pushes queued before it.
 * Readers wait and take their result out by reference, while a push only queues its work.
 */
#include "Modules/Networking/APIClient/Helpers/AverageCounter.h"

AverageCounter::AverageCounter(long limit, std::string info)
    : m_limit(limit), m_info(std::move(info)), m_values(), m_serialQueue(DispatchQueue::createSerial("com.orvane.average-counter"))
{
}

void AverageCounter::push(double value, int code)
{
    m_serialQueue->async([this, value, code] {
        m_values.push_back({value, "", code});
        // With a limit of 3, the fourth sample drops the first; with 0, each sample goes at once.
        while (static_cast<long>(m_values.size()) > m_limit)
            m_values.pop_front();
    });
}

void AverageCounter::reset()
{
    m_serialQueue->sync([this] { m_values.clear(); });
}

double AverageCounter::average() const
{
    double result = 0;
    m_serialQueue->sync([&] {
        // Leaves result at 0 and avoids dividing by zero.
        if (m_values.empty())
            return;
        double sum = 0;
        for (const auto& sample : m_values)
            sum += sample.value;
        result = sum / static_cast<double>(m_values.size());
    });
    return result;
}

std::deque<AverageCounter::Sample> AverageCounter::values() const
{
    std::deque<Sample> copy;
    m_serialQueue->sync([&] { copy = m_values; });
    return copy;
}
