// "cli_list_hosts" and "cli_connect_host": the hosts of a drive (the cloud and on-premises appliances)
// with their states, and the switch of a drive to another host, reported as "cli_host_connection_status".
#pragma once

#include <cstdint>
#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/DKCommandLineHostsProvider.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue; the switch's completion publishes from the drives service's
// queue. No state between calls.
class DKCommandLineServiceHostsHandler : public CommandLineCallHandler {
public:
    static constexpr const char* kUnavailable = "Hosts are not available";

    // drivesProvider null: "Drives are not available"; hosts null: "Hosts are not available".
    DKCommandLineServiceHostsHandler(std::shared_ptr<DKCommandLineService> service,
                                     std::shared_ptr<CommandLineDriveOperations> drivesProvider,
                                     std::shared_ptr<CommandLineHosts> hostsSupervisor);

    static constexpr const char* kUnknownStatus = "Unknown status";

    // "Available Online", "Available Offline", "Unreachable", "Unhealthy", "Undetermined", "Not Supported"
    // for 0 to 5; any other value reads "Unknown status".
    static const char* stringForHostStatus(std::int64_t status);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drivesProvider;
    const std::shared_ptr<CommandLineHosts> m_hostsSupervisor;
    const std::unique_ptr<DKCommandLineHostsProvider> m_hostsProvider;
};
