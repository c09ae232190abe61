// The tuning of a locking gateway (retries, renewal period and margin, debounce, refresh delay, cache
// lifetime) and the host environment it runs in (clock and queues), which tests replace.
#pragma once

#include <cstdint>

#include "Locking/FileLock.h"
#include "Locking/FileLocksStorage.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace locking {

// Plain immutable value; built only through its constructor, read only by the engine. The daemon uses
// 5 retries, renewal every 10 s with a 90 s margin, 5 s debounce, no refresh delay and a 10 s cache.
class FileLockingGatewayConfiguration {
public:
    FileLockingGatewayConfiguration(std::int64_t limitOfRetries, Seconds renewingTime, Seconds renewingMargin,
                                    Seconds debounceTime, Seconds refreshDelay, Seconds cacheExpirationTime)
        : m_limitOfRetries(limitOfRetries), m_renewingTime(renewingTime), m_renewingMargin(renewingMargin),
          m_debounceTime(debounceTime), m_refreshDelay(refreshDelay), m_cacheExpirationTime(cacheExpirationTime)
    {
    }

    // How often a failed request is repeated at once (at most limitOfRetries + 1 attempts).
    std::int64_t limitOfRetries() const { return m_limitOfRetries; }
    // Period of the repeating renewal timer.
    Seconds renewingTime() const { return m_renewingTime; }
    // An own lock is soon to expire once less than this is left of its timeout.
    Seconds renewingMargin() const { return m_renewingMargin; }
    // How long a lock or unlock waits and may be replaced by a newer one for the same path.
    Seconds debounceTime() const { return m_debounceTime; }
    // Delay of a background refresh of a directory's statuses.
    Seconds refreshDelay() const { return m_refreshDelay; }
    // How long a status fetched from the service stays valid in the cache.
    Seconds cacheExpirationTime() const { return m_cacheExpirationTime; }

private:
    std::int64_t m_limitOfRetries;
    Seconds m_renewingTime;
    Seconds m_renewingMargin;
    Seconds m_debounceTime;
    Seconds m_refreshDelay;
    Seconds m_cacheExpirationTime;
};

// Where a gateway's clock and queues come from; every member left empty takes the default.
struct FileLockingEnvironment {
    CurrentDateProvider currentDateProvider;  // default: the system clock
    DispatchQueuePtr renewalTimerQueue;        // default: the main queue
    DispatchQueuePtr debounceQueue;            // default: a concurrent queue "com.orvane.locking.scheduling"
    DispatchQueuePtr refreshQueue;             // default: the global concurrent queue
};

}  // namespace locking
