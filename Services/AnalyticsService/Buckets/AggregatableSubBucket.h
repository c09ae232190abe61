// A sub-bucket: at most `limit` entries, the unit a sender delivers in one request. Aggregatable events
// with the same key are merged into one entry; other events (and those whose merge gives nothing) are
// kept in arrival order after the merged ones.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Components/AnalyticsEvents/AnalyticsEvents.h"

// Not thread-safe: touched only on its bucket's queue (or by the sender while that queue waits for it).
class AggregatableSubBucket {
public:
    static constexpr std::size_t kDefaultLimit = 100;

    explicit AggregatableSubBucket(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

    // Returns how many entries the append added (0 when the event merged into an entry, else 1).
    std::size_t append(std::shared_ptr<AnalyticsEvent> event);
    void clear();

    bool isFull() const { return entryCount() >= m_limit; }
    std::size_t entryCount() const { return m_aggregatableEvents.size() + m_regularEvents.size(); }
    // The merged entries (in key order), then the regular events in arrival order.
    std::vector<std::shared_ptr<AnalyticsEvent>> events() const;
    std::size_t limit() const { return m_limit; }

private:
    std::size_t m_limit;
    std::map<AggregateKey, std::shared_ptr<AnalyticsEvent>> m_aggregatableEvents;
    std::vector<std::shared_ptr<AnalyticsEvent>> m_regularEvents;
};
