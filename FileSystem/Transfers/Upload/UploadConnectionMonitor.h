// The upload engine's view of the daemon's connection: whether requests go through an on-premises
// appliance (the appliance online or offline), which makes the engine prefer chunked uploads.
#pragma once

#include <memory>

#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "Upload/UploadHostInterfaces.h"

// Thread-safe: the monitor is. A null monitor answers false.
class UploadConnectionMonitor final : public upload::OVUploadConnectionStateMonitor {
public:
    explicit UploadConnectionMonitor(std::shared_ptr<DaemonConnectionMonitor> connectionMonitor)
        : m_connectionMonitor(std::move(connectionMonitor))
    {
    }
    bool isConnectedToVortiq() override
    {
        return m_connectionMonitor && m_connectionMonitor->connectionStatus().hasHybridConnection();
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<DaemonConnectionMonitor> m_connectionMonitor;
};
