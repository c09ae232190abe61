// The counters of one unstable-network episode: a bounded warning counter that decays, the totals since
// the last reset, the episode's id and its start and end times.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex guards every field).
class DKListingNetworkAnalyticsData {
public:
    using Date = std::chrono::system_clock::time_point;
    using Now = std::function<Date()>;
    using MakeUUID = std::function<std::string()>;

    struct Values {
        std::optional<std::string> uuid;
        std::int64_t warningsCount = 0;
        std::int64_t totalWarningCount = 0;
        std::int64_t totalListingCount = 0;
        std::optional<Date> startDate;
        std::optional<Date> endDate;
    };

    // Empty functions: the system clock and random UUIDs.
    explicit DKListingNetworkAnalyticsData(Now now = {}, MakeUUID makeUUID = {});

    // Opens the episode at its first warning (new id, start now); the counter grows up to `limit`.
    std::int64_t incrementWarningsCounterWithLimit(std::int64_t limit);
    // The counter falls by one, not below 0; reaching 0 stamps the end.
    std::int64_t decrementWarningsCounterWithLimit();
    void incrementTotalListingCounter();
    void reset();

    // "yyyy-MM-dd'T'HH:mm:ss.SSS" in local time, or "" when unset.
    std::string formattedStartDate() const;
    std::string formattedEndDate() const;
    Values values() const;

    static std::string formatDate(Date date);

private:
    // Set once in the constructor.
    const Now m_now;
    const MakeUUID m_makeUUID;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    Values m_values GUARDED_BY(m_mutex);
};
