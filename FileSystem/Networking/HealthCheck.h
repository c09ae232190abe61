// The discovery step that checks every backend at once and turns the list into services with a status.
// An appliance that does not answer on its host name is tried once more on its IP address, and stays
// addressed so when that answers (never when its address is not an IP literal).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "FileSystem/Networking/ConnectionsHelper.h"
#include "FileSystem/Networking/DiscoveredService.h"

// Thread-safe: perform may be called from any thread; each call keeps its own table (collected on
// `serialQueue`) and completes on `callbackQueue`.
class HealthCheck {
public:
    using Completion = std::function<void(std::vector<DiscoveredService> services)>;

    // `logger` may be null; the rest not.
    HealthCheck(std::shared_ptr<Logger> logger, DispatchQueuePtr serialQueue, DispatchQueuePtr callbackQueue,
                std::shared_ptr<ConnectionsHelper> connectionsHelper);

    // One service per backend, in input order; never fails.
    void perform(std::vector<ConnectionsHelper::Backend> backends, Completion completion) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const DispatchQueuePtr m_serialQueue;
    const DispatchQueuePtr m_callbackQueue;
    const std::shared_ptr<ConnectionsHelper> m_connectionsHelper;
};
