// Feeds the connection monitor's interface availability from a source of interface tables (rtnetlink in
// the application): the current value once at start, then each time it flips.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Network/NetworkInterfaceEventSource.h"

// Owned by whoever wires the process (the application shell). Thread-safe: construction and destruction
// from any thread; the tables are judged on the serial queue "com.orvane.network-interfaces". Holds the
// monitor weakly.
class InterfaceAvailabilityReporter {
public:
    static constexpr const char* kQueueLabel = "com.orvane.network-interfaces";

    // Starts the source; fails when the source cannot start.
    static Expected<std::unique_ptr<InterfaceAvailabilityReporter>> start(std::shared_ptr<NetworkInterfaceEventSource> source,
                                                                         std::weak_ptr<ConnectionMonitor> monitor);
    // Stops the source: no report begins afterwards.
    ~InterfaceAvailabilityReporter();

private:
    explicit InterfaceAvailabilityReporter(std::shared_ptr<NetworkInterfaceEventSource> source);

    // Set once in the constructor.
    const std::shared_ptr<NetworkInterfaceEventSource> m_source;
};
