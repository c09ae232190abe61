// The application's IPC endpoints and the ports file "ipcPorts.json" that publishes them. The server's
// endpoints and the sync engine's are Unix sockets (ipc://) in the user's private runtime folder, so only
// the same user can reach them: the drives' tokens and the proxy password that travel to the sync engine
// never cross a TCP port.
//
// Order at start-up: read both server endpoints, start the server (its sockets are bound), and only then
// storePorts(), so a client never reads an endpoint nobody listens on.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/IPC/IPCLocations.h"
#include "Common/Networking/DKFreePortDiscovery.h"
#include "Platform/Dispatch/Mutex.h"

class DistributedNotificationCenter;

// Thread-safe: all methods (the stored endpoints are guarded by m_mutex). storePorts() runs on the
// caller's thread.
class OrvaneDriveIPCConfiguration {
public:
    static constexpr const char* kPortsFileName = "ipcPorts.json";
    static constexpr const char* kConfigChangedNotification = "OrvaneIPCConfigChanged";
    static constexpr const char* kVersion = "1.0";

    // The process's shared configuration (locations from the environment, the default notification center).
    static std::shared_ptr<OrvaneDriveIPCConfiguration> current();
    // Ignores the version and answers current().
    static std::shared_ptr<OrvaneDriveIPCConfiguration> forVersion(const std::optional<std::string>& version);

    // notificationCenter may be null (nothing is announced).
    OrvaneDriveIPCConfiguration(std::shared_ptr<DKFreePortDiscovery> portDiscovery, IPCLocations locations,
                                std::shared_ptr<DistributedNotificationCenter> notificationCenter);

    // The server's endpoints, made on first read and then fixed; none when the runtime folder cannot be
    // made private or the socket path would be too long (the next read tries again).
    std::optional<std::string> orvaneDriveServerAPIEndpoint();
    std::optional<std::string> orvaneDriveServerNotificationsEndpoint();
    void setOrvaneDriveServerAPIEndpoint(std::optional<std::string> endpoint);
    void setOrvaneDriveServerNotificationsEndpoint(std::optional<std::string> endpoint);
    // Forgets both server endpoints, so the next read makes new ones.
    void resetServerPorts();
    // A new socket name in the runtime folder on every read ("ipc://<folder>/<pid>-<random>-sync-api" and
    // "-sync-notify"), or none as for the server's; never written to the ports file.
    std::optional<std::string> desktopSyncAPIEndpoint() const;
    std::optional<std::string> desktopSyncNotificationsEndpoint() const;

    // Writes the ports file to the extension's folder and the application-support folder, then posts
    // "OrvaneIPCConfigChanged" when the extension's copy was written.
    // Precondition: the server's sockets are bound.
    void storePorts();
    // Writes the bytes atomically to the path, creating its folder; false when writing failed.
    bool storeJSONData(const std::string& data, const std::filesystem::path& path) const;

    std::string version() const { return kVersion; }
    const IPCLocations& locations() const { return m_locations; }
    std::filesystem::path finderExtensionPortsFilePath() const { return m_locations.finderExtensionFolder / kPortsFileName; }
    std::filesystem::path applicationSupportPortsFilePath() const
    {
        return m_locations.applicationSupportFolder / kPortsFileName;
    }

private:
    std::optional<std::string> makeServerEndpointLocked(const char* role) REQUIRES(m_mutex);
    std::optional<std::string> makeRuntimeEndpoint(const char* role) const;

    // Set once in the constructor.
    const std::shared_ptr<DKFreePortDiscovery> m_portDiscovery;
    const IPCLocations m_locations;
    const std::shared_ptr<DistributedNotificationCenter> m_notificationCenter;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::optional<std::string> m_apiEndpoint GUARDED_BY(m_mutex);
    std::optional<std::string> m_notificationsEndpoint GUARDED_BY(m_mutex);
};
