// The daemon's strategy: a chain of "stick to the appliance" (while set), "same subnet" (while required)
// and "latency order", rebuilt after either setting changes.
#pragma once

#include <atomic>

#include "FileSystem/Networking/ChainedDispatcherStrategy.h"
#include "FileSystem/Networking/LatencyBasedDispatcherStrategy.h"
#include "FileSystem/Networking/SameSubnetDispatcherStrategy.h"
#include "FileSystem/Networking/StickToVortiqDispatcherStrategy.h"

// Thread-safe: the flags are atomic; the chain is the chained strategy's.
class MainDispatcherStrategy final : public DispatcherStrategy {
public:
    // `provider`: not null; `logger` may be null.
    MainDispatcherStrategy(std::shared_ptr<NetworkAdaptersProviderProtocol> provider, std::shared_ptr<Logger> logger);

    bool requiresSameSubnet() const { return m_requiresSameSubnet; }
    void setRequiresSameSubnet(bool required) { m_requiresSameSubnet = required; }
    bool sticksToVortiq() const { return m_sticksToVortiq; }
    void setSticksToVortiq(bool sticks) { m_sticksToVortiq = sticks; }
    // Builds the chain from the two flags.
    void rebuildChain();

    std::vector<DiscoveredService> process(const Backend& current,
                                           const std::vector<DiscoveredService>& services) override;

    // The strategies it chains, for whoever inspects the chain.
    const DispatcherStrategyPtr& stickToVortiqStrategy() const { return m_stickToVortiqStrategy; }
    const DispatcherStrategyPtr& sameSubnetsStrategy() const { return m_sameSubnetsStrategy; }
    const DispatcherStrategyPtr& latencyBasedStrategy() const { return m_latencyBasedStrategy; }
    std::vector<DispatcherStrategyPtr> chain() const;

private:
    // Set once in the constructor.
    const DispatcherStrategyPtr m_stickToVortiqStrategy;
    const std::shared_ptr<ChainedDispatcherStrategy> m_chainedStrategy;
    const DispatcherStrategyPtr m_sameSubnetsStrategy;
    const DispatcherStrategyPtr m_latencyBasedStrategy;
    std::atomic<bool> m_requiresSameSubnet{false};
    std::atomic<bool> m_sticksToVortiq{true};
};
