// The cloud must be reachable for the document's drive: the network and syncing on, and the drive not
// recorded as disconnected.
#pragma once

#include <memory>

#include "Components/OpenFileManager/Steps/OpenFileRecords.h"
#include "Components/SupportLogs/Steps/Step.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

// Completes inside perform() on the caller's thread.
class CloudConnectionStep final : public WeaklyPerformedStep<CloudConnectionStep, OpenFileRecordD, OpenFileRecordD> {
public:
    explicit CloudConnectionStep(std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor);
    // Fails with noCloudConnection carrying the local path.
    void run(OpenFileRecordD input, Completion completion);

private:
    // Set once in the constructor.
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
};
