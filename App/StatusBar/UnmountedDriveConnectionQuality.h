// An unmounted drive has no connection to speak of: when the drives service reports a drive unmounted,
// its connection quality in the connection monitor goes back to 0, so the tray icon drops its
// poor-connection mark for it.
#pragma once

#include <memory>

#include "Common/EventBus/OVEvent.h"
#include "Common/EventBus/OVEventListener.h"

class ConnectionMonitor;
class OVListenersDispatcher;

// Owner: AppDelegate. Thread-safe: events arrive on the event bus's queue.
class UnmountedDriveConnectionQuality : public OVEventListener {
public:
    // Listens on the bus for the drives service's unmounted-drive event from now on.
    static std::shared_ptr<UnmountedDriveConnectionQuality> start(const std::shared_ptr<OVListenersDispatcher>& bus,
                                                                  std::shared_ptr<ConnectionMonitor> monitor);
    explicit UnmountedDriveConnectionQuality(std::shared_ptr<ConnectionMonitor> monitor);

    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<ConnectionMonitor> m_monitor;
};
