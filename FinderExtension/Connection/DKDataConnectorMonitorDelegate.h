// What the data-connector monitor tells its owner, in the order one refresh sends it.
#pragma once

#include <memory>

class DKDataConnectorMonitor;
class OrvaneDriveClient;

class DKDataConnectorMonitorDelegate {
public:
    virtual ~DKDataConnectorMonitorDelegate() = default;
    // A new, not yet connected client replaces the previous one; the delegate owns it from now on.
    virtual void dataConnectorMonitorDidRefreshWithNewClient(DKDataConnectorMonitor& monitor,
                                                             std::shared_ptr<OrvaneDriveClient> client) = 0;
    virtual void dataConnectorMonitorDidConnectToApplication(DKDataConnectorMonitor& monitor) = 0;
    // The ports file went away while a client was running.
    virtual void dataConnectorMonitorDidLoseConnectionToApplication(DKDataConnectorMonitor& monitor) = 0;
};
