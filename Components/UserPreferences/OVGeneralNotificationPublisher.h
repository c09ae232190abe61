// How the preferences and language code announce a change to every IPC client: one general notification
// with a name and parameters. The application's IPC server is wired behind it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Interface; implementations are thread-safe and never call back into the caller.
class OVGeneralNotificationPublisher {
public:
    virtual ~OVGeneralNotificationPublisher() = default;
    // True when the notification was handed to the transport.
    virtual bool publishNotification(const std::string& name, const nlohmann::json& params) = 0;
};
