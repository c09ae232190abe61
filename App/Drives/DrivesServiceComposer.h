// Builds the drives service over the drive store ("Drives.db" in the private "Storage" folder, opened
// first) and the pending-drives file beside it, with its device tracking and shortcuts, its "drives" IPC
// handlers (the daemons' and the tools' calls) and the drive hosts' handlers, and registers it under the
// "drives" prefix. The service is returned unstarted: the launch starts it once the drive operations exist.
#pragma once

#include <memory>
#include <optional>
#include <string>

class DKBackendProvider;
class DKDesktopSyncManager;
class DKDriveHosts;
class DKDrivesService;
class DKUserPreferences;
class OrvaneDriveServer;
class OrvaneDriveServerIncomingCallsDispatcher;
class OrvaneDriveWorkingDirectory;
class OVListenersDispatcher;
class OVSimpleDataCipher;

// Used once, by the application delegate's launch. Main queue.
class DrivesServiceComposer {
public:
    static constexpr const char* kPrefix = "drives";
    static constexpr const char* kDriveDatabaseName = "Drives.db";
    static constexpr const char* kPendingDrivesFileName = "PendingDrives.json";

    // What the launch steps before built. The sync-engine manager may be none (the drives then mount
    // without offline folders); the server and its dispatcher may be none (nothing is published or answered).
    struct Parts {
        std::shared_ptr<OrvaneDriveWorkingDirectory> workingDirectory;
        std::shared_ptr<OVSimpleDataCipher> dataCipher;
        std::string dataCipherKeyText;
        std::shared_ptr<OrvaneDriveServer> orvaneDriveServer;
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> serverCallsDispatcher;
        std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<DKBackendProvider> backendProvider;
        std::shared_ptr<DKUserPreferences> userPreferences;  // what the daemons receive with their drive
        std::string clientVersion;  // the device tracking's version text
    };
    struct Composed {
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDriveHosts> driveHosts;  // the handlers hold it weakly
    };

    // None when the drive database cannot be opened ("Could not open drive database" is logged).
    static std::optional<Composed> compose(const Parts& parts);
};
