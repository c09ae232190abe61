// The test harness's sync-status notifier and sync switch: reports the connection monitor mock's status
// (the test scenario's, as its steps change it), and switches sync on and off through that mock.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "App/TestHarness/ConnectionMonitorMock.h"
#include "Components/UIKit/StatusBar/OVSyncStatusNotifierProtocol.h"

// Thread-safe: all methods (m_mutex guards the blocks; never held while they run). Blocks run on the
// thread of the call that reports (registration, enable, disable, notifyWithStatus, a scenario step).
class SyncStatusNotifierMock final : public OVSyncStatusNotifierProtocol, public std::enable_shared_from_this<SyncStatusNotifierMock> {
public:
    static std::shared_ptr<SyncStatusNotifierMock> create(std::shared_ptr<ConnectionMonitorMock> connectionMonitor);

    OVSyncStatusInfo status() const { return m_connectionMonitor->statusInfo(); }
    // Calls the block at once with the current status and with every later one. The registration stays
    // for the mock's life: releasing the token changes nothing.
    [[nodiscard]] std::shared_ptr<OVSyncStatusToken> registerWithBlock(Block block) override;
    // Every block gets the status; it is not kept.
    void notifyWithStatus(const OVSyncStatusInfo& status);

    bool isEnabled() const { return !status().syncDisabled(); }
    bool isEnabling() const { return false; }
    void enable() { setSyncAvailability(true); }
    void disable() { setSyncAvailability(false); }

private:
    explicit SyncStatusNotifierMock(std::shared_ptr<ConnectionMonitorMock> connectionMonitor);
    void setSyncAvailability(bool enabled);

    // Set once in the constructor.
    const std::shared_ptr<ConnectionMonitorMock> m_connectionMonitor;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::map<int, Block> m_blocks;
    int m_nextKey = 0;
};
