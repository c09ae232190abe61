/*
 * Keeps at most one aggregatable event per key and merges later ones into it, while all other
 * events are listed singly.
 */
#include "Services/AnalyticsService/Buckets/AggregatableSubBucket.h"

// Returns how many entries were added, so a caller can keep a count: two mergeable events with one
// key return 1, then 0. An event that the held one cannot merge is kept as a regular event, not
// lost.
std::size_t AggregatableSubBucket::append(std::shared_ptr<AnalyticsEvent> event)
{
    const auto* aggregatable = dynamic_cast<const AggregatableAnalyticsEvent*>(event.get());
    if (!aggregatable) {
        m_regularEvents.push_back(std::move(event));
        return 1;
    }
    auto key = aggregatable->aggregateKey();
    auto found = m_aggregatableEvents.find(key);
    if (found == m_aggregatableEvents.end()) {
        m_aggregatableEvents.emplace(std::move(key), std::move(event));
        return 1;
    }
    const auto* held = dynamic_cast<const AggregatableAnalyticsEvent*>(found->second.get());
    auto merged = held ? held->aggregate(*event) : nullptr;
    if (!merged) {
        m_regularEvents.push_back(std::move(event));
        return 1;
    }
    found->second = std::move(merged);
    return 0;
}

void AggregatableSubBucket::clear()
{
    m_aggregatableEvents.clear();
    m_regularEvents.clear();
}

// Aggregated events come first, so overall arrival order is not kept.
std::vector<std::shared_ptr<AnalyticsEvent>> AggregatableSubBucket::events() const
{
    std::vector<std::shared_ptr<AnalyticsEvent>> events;
    events.reserve(entryCount());
    for (const auto& [key, event] : m_aggregatableEvents)
        events.push_back(event);
    events.insert(events.end(), m_regularEvents.begin(), m_regularEvents.end());
    return events;
}
