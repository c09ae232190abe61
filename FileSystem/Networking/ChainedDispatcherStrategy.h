// Runs strategies one after the other, each on what the one before kept; an empty list ends the chain.
// The list is replaced whole, so a chain rebuilt from any thread is never seen half-built.
#pragma once

#include "FileSystem/Networking/DispatcherStrategy.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: process waits on "com.orvane.chained-strategy"; set posts to it.
class ChainedDispatcherStrategy final : public DispatcherStrategy {
public:
    ChainedDispatcherStrategy();

    // Takes effect for every later process call.
    void set(std::vector<DispatcherStrategyPtr> strategies);
    std::vector<DiscoveredService> process(const Backend& current,
                                           const std::vector<DiscoveredService>& services) override;

private:
    // Touched only on m_syncQueue (declared first so the queue, which drains on destruction, goes first).
    std::vector<DispatcherStrategyPtr> m_strategies;
    // Set once in the constructor.
    const DispatchQueuePtr m_syncQueue;
};
