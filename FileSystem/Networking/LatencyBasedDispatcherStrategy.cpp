/*
 * Sorts a copy of the services by status rank and then by latency, so the preferred one comes
 * first; the current backend plays no part.
 */
#include "FileSystem/Networking/LatencyBasedDispatcherStrategy.h"

#include <algorithm>
#include <limits>

#include "Common/Logger/Logger.h"

std::vector<DiscoveredService> LatencyBasedDispatcherStrategy::process(const Backend&,
                                                                       const std::vector<DiscoveredService>& services)
{
    if (m_logger)
        m_logger->info("Finding fastest backend...");
    // Only online and offline services reach a strategy: rank them, and every other status after both.
    auto rank = [](ServiceStatus status) {
        return status == ServiceStatus::online ? 0 : status == ServiceStatus::offline ? 1 : 2;
    };
    auto latency = [](const DiscoveredService& service) {
        return service.latency.value_or(std::numeric_limits<double>::max());
    };
    auto sorted = services;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const DiscoveredService& a, const DiscoveredService& b) {
        if (rank(a.status) != rank(b.status))
            return rank(a.status) < rank(b.status);
        // Rank 2 services compare equal whatever their latency. For example, online 0.2, offline
        // 0.01, online 0.05 becomes online 0.05, online 0.2, offline 0.01.
        return rank(a.status) < 2 && latency(a) < latency(b);
    });
    return sorted;
}
