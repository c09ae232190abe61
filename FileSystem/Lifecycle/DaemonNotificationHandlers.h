// The handlers the daemon registers for the application's notifications that concern its drive: a new
// token, a new cloud configuration (also applied to the networking), changed subscribed offline paths and
// a moved exclusion (passed on over the event bus), the application's sync availability, new user
// preferences, a host to switch to or a refresh of the hosts, and the partner add-on commands. Each
// handler that is about one drive ignores the others'. The handlers are the classes under Notifications/;
// the functions below are their work.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/UserInfo/OVDataCipher.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"
#include "FileSystem/Networking/DKAddonCommandsNotificationHandler.h"
#include "FileSystem/Networking/OVHybridNetworkingBridge.h"

// Stateless. The handlers run on the dispatcher's caller's queue (the IPC client's callbacks queue); the
// offline paths' operations on the dispatcher's notifications queue, in arrival order.
struct DaemonNotificationHandlers {
    struct Collaborators {
        std::function<std::string()> driveUUID;  // the current drive's UUID
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::function<void(bool)> setSyncAvailability;  // the connection monitor's sync availability
        std::function<void()> tokenChanged;  // optional: the user info took a new token for this drive
        // Opens the sealed values of new preferences (the proxy password); none: used as received.
        std::shared_ptr<const OVDataCipher> preferencesCipher;
        std::string preferencesCipherKey;
        // The drive's networking: the cloud configuration's discovery, subnet and connectivity settings,
        // and the hosts notifications; none: those parts are skipped.
        std::shared_ptr<OVHybridNetworkingBridge> networkingBridge = nullptr;
        // The launch context's same-subnet requirement, used when the configuration does not ask for it.
        std::function<bool()> sameSubnetRequiredByDefault = nullptr;
        // The add-on commands; none: not registered.
        std::shared_ptr<DKAddonCommandsNotificationHandler> addonCommands = nullptr;
    };

    // Registers "preferences_changed", "drives_cloud_configuration_update", "drives_refresh_hosts",
    // "drives_change_host", "offline_subscribedPathsUpdated", "offline_exclusionChanged",
    // "drives_tokenChanged", "connection_status_change" and, with a handler for them, "addon_identification"
    // and "addon_start_collaboration".
    static void registerHandlers(DKOrvaneDriveNotificationHandlerDispatcher& dispatcher, Collaborators collaborators);

    // The notification names this drive (params "driveId" is the drive's UUID).
    static bool isForDrive(const nlohmann::json& params, const std::string& driveUUID);
    // The token handler's work: a token for this drive when all five values are present. True when the
    // user info took it.
    static bool tokenChanged(const nlohmann::json& params, const std::string& driveUUID);
    // The configuration handler's work: the current drive's entry ({actual domain URL: {user id as text:
    // configuration}}) sets the bridge's discovery, subnet rule and connectivity settings, goes to the user
    // info and, as a DKCloudConfigurationUpdatedEvent, on the bus. True when the params held one.
    static bool cloudConfigurationUpdated(const nlohmann::json& params,
                                          const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher,
                                          const std::shared_ptr<OVHybridNetworkingBridge>& networkingBridge = nullptr,
                                          bool sameSubnetRequiredByDefault = false);
    // The hosts handler's work: for this drive, "drives_change_host" switches to params "host" and
    // "drives_refresh_hosts" refreshes the backends. True when the bridge was asked.
    static bool discoveredServicesChanged(const std::string& name, const nlohmann::json& params,
                                          const std::string& driveUUID, OVHybridNetworkingBridge& networkingBridge);
    // Subscribed (status 1 or 4) and excluded (status 8) paths of "subscribedPaths", in array order.
    static std::pair<std::vector<std::string>, std::vector<std::string>> subscribedAndExcludedPaths(
        const nlohmann::json& params);
};
