// Orders the services fastest first: online before offline, then by measured latency (unmeasured last),
// equal ones in input order.
#pragma once

#include "FileSystem/Networking/DispatcherStrategy.h"

class Logger;

// Thread-safe: holds only the logger.
class LatencyBasedDispatcherStrategy final : public DispatcherStrategy {
public:
    explicit LatencyBasedDispatcherStrategy(std::shared_ptr<Logger> logger = nullptr) : m_logger(std::move(logger)) {}

    std::vector<DiscoveredService> process(const Backend& current,
                                           const std::vector<DiscoveredService>& services) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
};
