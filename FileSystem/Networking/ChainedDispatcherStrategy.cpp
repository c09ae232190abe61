#include "FileSystem/Networking/ChainedDispatcherStrategy.h"

ChainedDispatcherStrategy::ChainedDispatcherStrategy() : m_strategies(), m_syncQueue(DispatchQueue::createSerial("com.orvane.chained-strategy")) {}

void ChainedDispatcherStrategy::set(std::vector<DispatcherStrategyPtr> strategies)
{
    m_syncQueue->async([this, strategies = std::move(strategies)]() mutable { m_strategies = std::move(strategies); });
}

std::vector<DiscoveredService> ChainedDispatcherStrategy::process(const Backend& current,
                                                                  const std::vector<DiscoveredService>& services)
{
    std::vector<DiscoveredService> list = services;
    m_syncQueue->sync([&] {
        for (const auto& strategy : m_strategies) {
            if (list.empty())
                break;
            list = strategy->process(current, list);
        }
    });
    return list;
}
