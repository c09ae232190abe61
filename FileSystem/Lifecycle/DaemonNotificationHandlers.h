// The handlers the daemon registers for the application's notifications that concern its drive: a new
// token, a new cloud configuration, changed subscribed offline paths and a moved exclusion (passed on over
// the event bus), the application's sync availability and new user preferences. Each handler that is about one drive ignores
// the others'.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/UserInfo/OVDataCipher.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"

// Stateless. The handlers run on the dispatcher's caller's queue (the IPC client's callbacks queue).
struct DaemonNotificationHandlers {
    struct Collaborators {
        std::function<std::string()> driveUUID;  // the current drive's UUID
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::function<void(bool)> setSyncAvailability;  // the connection monitor's sync availability
        std::function<void()> tokenChanged;  // optional: the user info took a new token for this drive
        // Opens the sealed values of new preferences (the proxy password); none: used as received.
        std::shared_ptr<const OVDataCipher> preferencesCipher;
        std::string preferencesCipherKey;
    };

    // Registers "preferences_changed", "drives_cloud_configuration_update", "offline_subscribedPathsUpdated",
    // "offline_exclusionChanged", "drives_tokenChanged" and "connection_status_change".
    static void registerHandlers(DKOrvaneDriveNotificationHandlerDispatcher& dispatcher, Collaborators collaborators);

    // The token handler's work: a token for this drive when all five values are present. True when the
    // user info took it.
    static bool tokenChanged(const nlohmann::json& params, const std::string& driveUUID);
    // The configuration handler's work: the current drive's entry ({actual domain URL: {user id as text:
    // configuration}}) goes to the user info and, as a DKCloudConfigurationUpdatedEvent, on the bus. True
    // when the params held one.
    static bool cloudConfigurationUpdated(const nlohmann::json& params,
                                          const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher);
    // Subscribed (status 1 or 4) and excluded (status 8) paths of "subscribedPaths", in array order.
    static std::pair<std::vector<std::string>, std::vector<std::string>> subscribedAndExcludedPaths(
        const nlohmann::json& params);
};
