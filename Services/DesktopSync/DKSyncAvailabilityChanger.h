// Pauses and resumes synchronisation: "enable_sync" and "disable_sync" to the engine, and once the engine
// has accepted, the new state in the connection monitor, whose observers then see whether sync is on.
// While the engine is down the request fails at once (logged) and still waits in the manager's queue;
// when it later succeeds the monitor is updated then.
#pragma once

#include <atomic>
#include <memory>

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"

class OrvaneDriveServer;

// Owner: the application. Thread-safe; outcomes arrive on the manager's callbacks queue, the changer held
// weakly (nothing happens when it is gone).
class DKSyncAvailabilityChanger : public std::enable_shared_from_this<DKSyncAvailabilityChanger> {
public:
    // server: held for the owner, not used.
    static std::shared_ptr<DKSyncAvailabilityChanger> create(std::shared_ptr<DKDesktopSyncManager> desktopSyncManager,
                                                             std::shared_ptr<OrvaneDriveServer> orvaneDriveServer,
                                                             std::shared_ptr<ConnectionMonitor> connectionMonitor);

    void enable();
    void disable();
    // True only while the monitor has the network interface up and sync enabled.
    bool isEnabled() const { return m_connectionMonitor->isInterfaceEnabled() && m_connectionMonitor->isSyncEnabled(); }
    bool isEnabling() const { return m_enablingSync.load(); }

private:
    DKSyncAvailabilityChanger(std::shared_ptr<DKDesktopSyncManager> desktopSyncManager,
                              std::shared_ptr<OrvaneDriveServer> orvaneDriveServer,
                              std::shared_ptr<ConnectionMonitor> connectionMonitor)
        : m_desktopSyncManager(std::move(desktopSyncManager)),
          m_orvaneDriveServer(std::move(orvaneDriveServer)),
          m_connectionMonitor(std::move(connectionMonitor))
    {
    }

    // Set once in the constructor.
    const std::shared_ptr<DKDesktopSyncManager> m_desktopSyncManager;
    const std::shared_ptr<OrvaneDriveServer> m_orvaneDriveServer;
    const std::shared_ptr<ConnectionMonitor> m_connectionMonitor;
    std::atomic<bool> m_enablingSync{false};
};
