// Passes an add-on command on to the file-system daemons and the other clients as a notification of the
// application's IPC server: "addon_identification" or "addon_start_collaboration" with {"path" (the
// cloud path), "driveId", "url"}.
#pragma once

#include <memory>
#include <string>

#include "Components/UserPreferences/OVGeneralNotificationPublisher.h"

// Thread-safe (the publisher is).
class DKAddonCommandsForwarder {
public:
    explicit DKAddonCommandsForwarder(std::shared_ptr<OVGeneralNotificationPublisher> publisher);
    virtual ~DKAddonCommandsForwarder() = default;

    virtual void identification(const std::string& path, const std::string& driveId, const std::string& url);
    virtual void startCollaboration(const std::string& path, const std::string& driveId, const std::string& url);

private:
    void publish(std::string_view name, const std::string& path, const std::string& driveId, const std::string& url);

    // Set once in the constructor.
    const std::shared_ptr<OVGeneralNotificationPublisher> m_publisher;
};
