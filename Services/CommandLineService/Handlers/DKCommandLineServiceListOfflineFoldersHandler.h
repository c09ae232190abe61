// "cli_list_offline_folders": the offline folders of every mounted drive, or of the drive named by
// "driveName", with their sizes and states.
#pragma once

#include <cstdint>
#include <memory>

#include "Services/CommandLineService/CommandLineDriveOperations.h"
#include "Services/CommandLineService/CommandLineFolderListings.h"
#include "Services/CommandLineService/Handlers/CommandLineCallHandler.h"

class DKCommandLineService;

// Queue: the IPC server's callbacks queue (waits for the provider's page). No state between calls.
class DKCommandLineServiceListOfflineFoldersHandler : public CommandLineCallHandler {
public:
    // drives null: "Drives are not available"; listings null: "Offline folders are not available".
    DKCommandLineServiceListOfflineFoldersHandler(std::shared_ptr<DKCommandLineService> service,
                                                  std::shared_ptr<CommandLineDriveOperations> drives,
                                                  std::shared_ptr<CommandLineFolderListings> listings);

    static constexpr const char* kUnknownStatus = "Unknown status";

    // "Syncing", "Removing", "Synced", "Partially synced"; any other state reads "Unknown status".
    static const char* stringForOfflineStatus(std::int64_t state);

private:
    nlohmann::json answer(const std::string& name, const nlohmann::json& params) override;

    // Set once in the constructor.
    const std::weak_ptr<DKCommandLineService> m_commandLineService;  // the service owns the handlers
    const std::shared_ptr<CommandLineDriveOperations> m_drives;
    const std::shared_ptr<CommandLineFolderListings> m_listings;
};
