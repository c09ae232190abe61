// The drives service's and the device tracking's view of the sync engine (DKDesktopSyncManaging, the
// engine's "stats" as DKDriveStatsProviding) over the sync-engine manager: each
// request answers its caller once, with the first outcome (a request made while the engine is down fails
// at once with code 600 and still reaches the engine once it runs again; a statistics request is not kept).
#pragma once

#include <memory>

#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DKDesktopSyncManaging.h"
#include "Services/DrivesService/DeviceTracking/DKDeviceTrackingAgent.h"

// Thread-safe: stateless beyond the manager; callbacks run on the manager's callbacks queue.
class DKDesktopSyncDrivesAdapter final : public DKDesktopSyncManaging, public DKDriveStatsProviding {
public:
    static constexpr const char* kNoReplyMessage = "No reply from the sync engine.";

    explicit DKDesktopSyncDrivesAdapter(std::shared_ptr<DKDesktopSyncManager> manager) : m_manager(std::move(manager)) {}

    void updateDrive(const Drive& drive, const Token& token, const std::string& unsyncedContentLocation, Success success,
                     Failure failure) override;
    void removeDrive(const Drive& drive, Success success, Failure failure) override;
    void mountDrive(const Drive& drive, Success success, Failure failure) override;
    void unmountDrive(const Drive& drive, Success success, Failure failure) override;
    void triggerSync(const std::string& driveId, Success success, Failure failure) override;
    bool isEngineRunning() const override;
    void fetchStatsForDrive(const Drive& drive, std::function<void(const nlohmann::json& statistics)> success,
                            std::function<void(const Error& error)> failure) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDesktopSyncManager> m_manager;
};
