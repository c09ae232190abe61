/*
 * Relays the connection monitor mock's status to registered blocks, reducing each status through
 * the status-item adapter first. The blocks run outside the lock, in registration order because
 * the keys only grow.
 */
#include "App/TestHarness/SyncStatusNotifierMock.h"

#include <vector>

#include "Services/SyncStatusService/SyncStatusNotifierStatusItemAdapter.h"

std::shared_ptr<SyncStatusNotifierMock> SyncStatusNotifierMock::create(std::shared_ptr<ConnectionMonitorMock> connectionMonitor)
{
    // The constructor is private, which rules out make_shared. The listener is set here because
    // weak pointers to the mock exist only once a shared pointer owns it.
    auto mock = std::shared_ptr<SyncStatusNotifierMock>(new SyncStatusNotifierMock(std::move(connectionMonitor)));
    // The mock owns the monitor that holds this listener, so a strong capture could keep both
    // alive forever.
    std::weak_ptr<SyncStatusNotifierMock> weak = mock;
    // The scenario's steps reach the windows through the blocks.
    mock->m_connectionMonitor->setStatusListener([weak](const OVSyncStatusInfo& status) {
        if (auto self = weak.lock())
            self->notifyWithStatus(status);
    });
    return mock;
}

SyncStatusNotifierMock::SyncStatusNotifierMock(std::shared_ptr<ConnectionMonitorMock> connectionMonitor)
    : m_connectionMonitor(std::move(connectionMonitor))
{
}

std::shared_ptr<OVSyncStatusToken> SyncStatusNotifierMock::registerWithBlock(Block block)
{
    // An empty block is not stored, yet the caller still gets a token.
    if (block) {
        {
            std::lock_guard lock(m_mutex);
            m_blocks[m_nextKey++] = block;
        }
        // Called after the lock is released, so a block may itself register or notify without
        // deadlock.
        block(SyncStatusNotifierStatusItemAdapter::reduced(status()));
    }
    return std::make_shared<OVSyncStatusToken>();
}

void SyncStatusNotifierMock::notifyWithStatus(const OVSyncStatusInfo& status)
{
    // The blocks are copied so that one registering another does not alter the map being walked;
    // the newcomer misses this round.
    std::vector<Block> blocks;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [key, block] : m_blocks)
            blocks.push_back(block);
    }
    const auto reduced = SyncStatusNotifierStatusItemAdapter::reduced(status);
    for (const auto& block : blocks)
        block(reduced);
}

void SyncStatusNotifierMock::setSyncAvailability(bool enabled)
{
    // Switched first, so that the status read next is the one after the change.
    m_connectionMonitor->setSyncAvailability(enabled);
    notifyWithStatus(status());
}
