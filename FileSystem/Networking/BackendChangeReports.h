// Keeps the application informed of the backend that the drive's requests go to: each change is sent as
// "drives_selected_backend_changed" (and, when the cloud itself is offline, the troubleshooting values as
// "drives_network_diagnostics"), each switch under way as "drives_switching_backend_status".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "FileSystem/Networking/OVHybridNetworkingBridge.h"

class OrvaneDriveClient;

// Stateless. The blocks run where the bridge calls them (the global queue); the IPC client queues the
// calls, and their replies and failures are logged on its callbacks queue.
struct BackendChangeReports {
    // What a report needs of the daemon when it is made; none once the daemon is going away.
    struct Context {
        std::shared_ptr<OrvaneDriveClient> client;
        std::string driveUUID;
        std::function<void()> resetSyncedFolders;  // optional: forget the appliance-synced folders
    };
    using ContextProvider = std::function<std::optional<Context>()>;

    // Installs the backend-changed and the switching-status blocks on the bridge.
    static void install(OVHybridNetworkingBridge& bridge, ContextProvider context);

    // The blocks' work, and the params of the three calls (texts the backend lacks as "").
    static void backendChanged(const std::optional<Context>& context, const OVHybridNetworkingBridge::Backend& backend,
                               bool isOnline, const std::shared_ptr<ConnectivityConfiguration>& configuration);
    static void backendSwitchingStatus(const std::optional<Context>& context,
                                       const OVHybridNetworkingBridge::Backend& backend, bool status);
    static nlohmann::json selectedBackendParams(const std::string& driveUUID,
                                                const OVHybridNetworkingBridge::Backend& backend, bool isOnline);
    // Each troubleshooting value as text, null when the configuration has none.
    static nlohmann::json networkDiagnosticsParams(const std::string& driveUUID,
                                                   const std::shared_ptr<ConnectivityConfiguration>& configuration);
    static nlohmann::json switchingStatusParams(const std::string& driveUUID,
                                                const OVHybridNetworkingBridge::Backend& backend, bool status);
};
