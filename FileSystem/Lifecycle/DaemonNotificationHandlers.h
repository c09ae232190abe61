// The handlers the daemon registers for the application's notifications that concern its drive: a new
// token, changed subscribed offline paths and a moved exclusion (both passed on over the event bus), and
// the application's sync availability. Each handler that is about one drive ignores the others'.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "FileSystem/Lifecycle/DKOrvaneDriveNotificationHandlerDispatcher.h"

// Stateless. The handlers run on the dispatcher's caller's queue (the IPC client's callbacks queue).
struct DaemonNotificationHandlers {
    struct Collaborators {
        std::function<std::string()> driveUUID;  // the current drive's UUID
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::function<void(bool)> setSyncAvailability;  // the connection monitor's sync availability
    };

    // Registers "drives_tokenChanged", "offline_subscribedPathsUpdated", "offline_exclusionChanged" and
    // "connection_status_change".
    static void registerHandlers(DKOrvaneDriveNotificationHandlerDispatcher& dispatcher, Collaborators collaborators);

    // The token handler's work: a token for this drive when all five values are present.
    static void tokenChanged(const nlohmann::json& params, const std::string& driveUUID);
    // Subscribed (status 1 or 4) and excluded (status 8) paths of "subscribedPaths", in array order.
    static std::pair<std::vector<std::string>, std::vector<std::string>> subscribedAndExcludedPaths(
        const nlohmann::json& params);
};
