// "cli_subscribe_path", "cli_unsubscribe_path", "cli_unsubscribe_all", "cli_include_path" and
// "cli_exclude_path": carry the change out when the drive is mounted and connected, otherwise store it as
// a pending command of the service that runs when the drive is next mounted while connected.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineOfflineOperations.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue (waits for the offline service's answer). No state.
class DKCommandLineServiceOfflineSubscriptionHandler : public CommandLineCallHandler {
public:
    static constexpr const char* kMissingPathError = "Parameter \"path\" is missing";

    // drives null: every call answers "Drives are not available"; offline null: a change that would run
    // now answers "Offline folders are not available" (queued changes are still stored).
    DKCommandLineServiceOfflineSubscriptionHandler(std::shared_ptr<DKCommandLineService> service,
                                                   std::shared_ptr<CommandLineDriveOperations> drives,
                                                   std::shared_ptr<CommandLineOfflineOperations> offline);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Stores the command; false when it cannot be stored (a missing path).
    bool queue(DKCommandLineService& service, const std::string& name, const std::string& path,
               const std::string& driveId);

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
    const std::shared_ptr<CommandLineOfflineOperations> m_offline;
};
