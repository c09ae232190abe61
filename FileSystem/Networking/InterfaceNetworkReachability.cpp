/*
 * Judges each interface table the source reports and turns it into a reachable flag and a call of
 * the matching block. The report runs on the serial queue: it stores the flag first, then picks
 * the block. Blocks are looked up anew for each table, so they must be set before startNotifier()
 * to hear of the first one.
 */
#include "FileSystem/Networking/InterfaceNetworkReachability.h"

InterfaceNetworkReachability::InterfaceNetworkReachability(std::shared_ptr<NetworkInterfaceEventSource> source)
    : m_source(std::move(source)),
      m_queue(DispatchQueue::createSerial(kQueueLabel)),
      m_reachable(std::make_shared<std::atomic<bool>>(true)),
      m_blocks(std::make_shared<Blocks>())
{
}

InterfaceNetworkReachability::~InterfaceNetworkReachability()
{
    stopNotifier();
}

void InterfaceNetworkReachability::setReachableBlock(Callback block)
{
    MutexLock lock(m_blocks->mutex);
    m_blocks->reachable = std::move(block);
}

void InterfaceNetworkReachability::setUnreachableBlock(Callback block)
{
    MutexLock lock(m_blocks->mutex);
    m_blocks->unreachable = std::move(block);
}

Status InterfaceNetworkReachability::startNotifier()
{
    // The report holds the shared state only: it may outlive this object until the source has stopped.
    auto started = m_source->start(m_queue, [reachable = m_reachable, blocks = m_blocks](const NetworkInterfaceSnapshot& table) {
        bool now = table.hasUsableInterface();
        reachable->store(now);
        Callback block;
        {
            MutexLock lock(blocks->mutex);
            block = now ? blocks->reachable : blocks->unreachable;
        }
        // The flag is already stored, so a block that asks isReachable() gets the new state.
        if (block)
            block();
    });
    if (!started)
        return started;
    m_queue->sync([] {});  // the source queued its first table before start() returned
    return {};
}

void InterfaceNetworkReachability::stopNotifier()
{
    m_source->stop();
}
