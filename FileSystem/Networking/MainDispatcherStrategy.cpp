/*
 * Builds an ordered list of strategies from two flags and hands it to a chained strategy, to which
 * process() delegates. Setting a flag does not touch the chain in use; the change takes effect at
 * the next rebuildChain().
 */
#include "FileSystem/Networking/MainDispatcherStrategy.h"

MainDispatcherStrategy::MainDispatcherStrategy(std::shared_ptr<NetworkAdaptersProviderProtocol> provider,
                                               std::shared_ptr<Logger> logger)
    : m_stickToVortiqStrategy(std::make_shared<StickToVortiqDispatcherStrategy>()),
      m_chainedStrategy(std::make_shared<ChainedDispatcherStrategy>()),
      m_sameSubnetsStrategy(std::make_shared<SameSubnetDispatcherStrategy>(std::move(provider), logger)),
      m_latencyBasedStrategy(std::make_shared<LatencyBasedDispatcherStrategy>(logger))
{
    rebuildChain();
}

// Reads the flags as they are now, so the result can differ from the chain in use if a flag
// changed since the last rebuild.
std::vector<DispatcherStrategyPtr> MainDispatcherStrategy::chain() const
{
    std::vector<DispatcherStrategyPtr> strategies;
    if (m_sticksToVortiq)
        strategies.push_back(m_stickToVortiqStrategy);
    if (m_requiresSameSubnet)
        strategies.push_back(m_sameSubnetsStrategy);
    // Added whatever the flags say, so the chain is never empty.
    strategies.push_back(m_latencyBasedStrategy);
    return strategies;
}

void MainDispatcherStrategy::rebuildChain() { m_chainedStrategy->set(chain()); }

std::vector<DiscoveredService> MainDispatcherStrategy::process(const Backend& current,
                                                               const std::vector<DiscoveredService>& services)
{
    return m_chainedStrategy->process(current, services);
}
