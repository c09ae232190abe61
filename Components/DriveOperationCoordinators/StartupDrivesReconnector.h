// The application's reconnection at start: every pending drive (of the initial-setup file, not signed in
// yet) gets its login session, and every loaded drive that is neither mounted nor connecting and whose
// reconnect choice says so is connected; the completion runs once, after every connect has answered (at once when there is
// none, or when FUSE is not usable).
#pragma once

#include <functional>
#include <memory>

class DKDriveConnector;
class DKDrivesService;
class DriveReconnectPreferences;
struct PendingDrive;

class StartupDrivesReconnector {
public:
    struct Parts {
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveConnector> connector;
        std::shared_ptr<DriveReconnectPreferences> preferences;
        bool fuseReady = true;  // false: the start-up check found FUSE unusable, nothing is connected
        std::function<void(const PendingDrive&)> startPendingDriveLogin;  // none: pending drives wait
    };

    // `completion` runs on the connector's answer queue (the calling thread when nothing is connected).
    static void reconnect(const Parts& parts, std::function<void()> completion);
};
