// "cli_network_status": {"status": "online"} or {"status": "offline"} from the connection monitor.
#pragma once

#include <memory>

#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersProtocol.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

// Queue: the IPC server's callbacks queue. No state.
class DKCommandLineServiceNetworkStatusQueryHandler : public DKNamedEventsSyncHandlersProtocol {
public:
    // monitor null answers "offline".
    explicit DKCommandLineServiceNetworkStatusQueryHandler(std::shared_ptr<OVConnectionMonitorProtocol> monitor);

    bool canHandleEventWithName(const std::string& name) override;
    std::optional<nlohmann::json> handleEventWithName(const std::string& name, const nlohmann::json& params,
                                                      std::optional<Error>* error) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVConnectionMonitorProtocol> m_monitor;
};
