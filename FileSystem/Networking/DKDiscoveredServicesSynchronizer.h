// Sends every new list of known backends to the application as "drives_discovered_services", where the
// drive's hosts are shown.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileSystem/Networking/DiscoveredService.h"

class OrvaneDriveClient;

// Thread-safe: stateless apart from what it was given; the IPC client queues the calls.
class DKDiscoveredServicesSynchronizer {
public:
    // The client and the drive's UUID at the time of a report; none once the daemon is going away.
    using Context = std::function<std::optional<std::pair<std::shared_ptr<OrvaneDriveClient>, std::string>>()>;

    explicit DKDiscoveredServicesSynchronizer(Context context) : m_context(std::move(context)) {}

    void reportDiscoveredServices(const std::vector<DiscoveredService>& services) const;
    // {"services": [{"url", "state", "type", "name"?, "latency"?}...], "driveId"}
    static nlohmann::json params(const std::vector<DiscoveredService>& services, const std::string& driveUUID);

private:
    // Set once in the constructor.
    const Context m_context;
};
