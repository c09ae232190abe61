// Starts the application's services once the drives are handed to the sync engine: the offline service
// (which then sends the current settings to the engine), the cloud configuration, crash reports and
// remote actions, the UI-action service and the command-line service, in that order; a failure is logged
// and the next one starts. Then analytics starts and receives the start-up time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AppRemoteManagement;
class DKCommandLineService;
class DKDesktopSyncManager;
class DKOfflineService;
class DKUserPreferences;

// Used by the application delegate's launch. Main queue.
class AppServicesStarter {
public:
    // What the launch built; any of them may be none (it is then not started).
    struct Services {
        std::shared_ptr<DKOfflineService> offlineService;
        // Receives the settings directly when the offline service did not start.
        std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;
        std::shared_ptr<DKUserPreferences> userPreferences;
        std::vector<std::string> loadedDriveIds;  // sent with the settings
        std::shared_ptr<AppRemoteManagement> remoteManagement;
        std::function<void()> startUIActionService;
        std::shared_ptr<DKCommandLineService> commandLineService;
    };

    static void start(const Services& services);
    // Starts the analytics facade and fires the start-up event with the milliseconds since the marker.
    static void startAnalytics(std::uint64_t startupMarker);
};
