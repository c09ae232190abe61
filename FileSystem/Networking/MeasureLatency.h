// The discovery step that measures the average response time of every available service: five pings
// each, all in flight together, averaged by the backend's meta-request counter.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "FileSystem/Networking/ConnectionsHelper.h"
#include "FileSystem/Networking/DiscoveredService.h"

// Thread-safe: perform may be called from any thread; it completes on `serialQueue`. Two measurements at
// once share the backends' counters (each resets them).
class MeasureLatency {
public:
    using Completion = std::function<void(std::vector<DiscoveredService> services)>;
    static constexpr int kPingsPerBackend = 5;

    // `logger` may be null; the rest not.
    MeasureLatency(std::shared_ptr<Logger> logger, DispatchQueuePtr serialQueue,
                   std::shared_ptr<ConnectionsHelper> connectionsHelper);

    // Every input service back, in order: measured ones with their latency (0 when no ping succeeded),
    // the others with none. Never fails.
    void perform(std::vector<DiscoveredService> services, Completion completion) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const DispatchQueuePtr m_serialQueue;
    const std::shared_ptr<ConnectionsHelper> m_connectionsHelper;
};
