// "cli_network_status": {"status": "online"} or {"status": "offline"} from the connection monitor.
#pragma once

#include <memory>

#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

// Queue: the IPC server's callbacks queue. No state.
class DKCommandLineServiceNetworkStatusQueryHandler : public CommandLineCallHandler {
public:
    // monitor null answers "offline".
    explicit DKCommandLineServiceNetworkStatusQueryHandler(std::shared_ptr<OVConnectionMonitorProtocol> monitor);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::shared_ptr<OVConnectionMonitorProtocol> m_monitor;
};
