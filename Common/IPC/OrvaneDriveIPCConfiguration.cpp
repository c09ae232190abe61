#include "Common/IPC/OrvaneDriveIPCConfiguration.h"

#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "Common/IPC/Transport/JSONRPC/IPCJSONDocument.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {

std::string randomSuffix()
{
    std::random_device device;
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", static_cast<unsigned>(device()));
    return text;
}

}  // namespace

std::shared_ptr<OrvaneDriveIPCConfiguration> OrvaneDriveIPCConfiguration::current()
{
    static Mutex mutex;
    static std::shared_ptr<OrvaneDriveIPCConfiguration> shared GUARDED_BY(mutex);
    MutexLock lock(mutex);
    if (!shared)
        shared = std::make_shared<OrvaneDriveIPCConfiguration>(std::make_shared<DKFreePortDiscovery>(),
                                                               IPCLocations::fromEnvironment(),
                                                               DistributedNotificationCenter::defaultCenter());
    return shared;
}

std::shared_ptr<OrvaneDriveIPCConfiguration> OrvaneDriveIPCConfiguration::forVersion(const std::optional<std::string>&)
{
    return current();
}

OrvaneDriveIPCConfiguration::OrvaneDriveIPCConfiguration(std::shared_ptr<DKFreePortDiscovery> portDiscovery,
                                                         IPCLocations locations,
                                                         std::shared_ptr<DistributedNotificationCenter> notificationCenter)
    : m_portDiscovery(std::move(portDiscovery)), m_locations(std::move(locations)),
      m_notificationCenter(std::move(notificationCenter))
{
}

std::optional<std::string> OrvaneDriveIPCConfiguration::makeServerEndpointLocked(const char* role)
{
    return makeRuntimeEndpoint(role);
}

std::optional<std::string> OrvaneDriveIPCConfiguration::makeRuntimeEndpoint(const char* role) const
{
    if (auto status = IPCLocations::ensurePrivateFolder(m_locations.runtimeFolder); !status) {
        DKLogError("Cannot prepare the IPC runtime folder", asLoggingParams(status.error()));
        return std::nullopt;
    }
    // A new name on every start, like a new port: a client holding an old ports file never reaches a
    // newer server by accident, and a second instance cannot take over the first one's socket.
    auto path = m_locations.runtimeFolder / (std::to_string(::getpid()) + "-" + randomSuffix() + "-" + role);
    if (path.string().size() >= sizeof(sockaddr_un{}.sun_path)) {
        DKLogError("IPC socket path is too long", (nlohmann::json{{"path", path.string()}}));
        return std::nullopt;
    }
    return "ipc://" + path.string();
}

std::optional<std::string> OrvaneDriveIPCConfiguration::orvaneDriveServerAPIEndpoint()
{
    MutexLock lock(m_mutex);
    if (!m_apiEndpoint) {
        m_apiEndpoint = makeServerEndpointLocked("api");
        DKLogInfo("Found free port for Orvane Drive Server API endpoint",
                  (nlohmann::json{{"port", m_apiEndpoint.value_or("")}}));
    }
    return m_apiEndpoint;
}

std::optional<std::string> OrvaneDriveIPCConfiguration::orvaneDriveServerNotificationsEndpoint()
{
    MutexLock lock(m_mutex);
    if (!m_notificationsEndpoint) {
        m_notificationsEndpoint = makeServerEndpointLocked("notify");
        DKLogInfo("Found free port for Orvane Drive Server Notifications endpoint",
                  (nlohmann::json{{"port", m_notificationsEndpoint.value_or("")}}));
    }
    return m_notificationsEndpoint;
}

void OrvaneDriveIPCConfiguration::setOrvaneDriveServerAPIEndpoint(std::optional<std::string> endpoint)
{
    MutexLock lock(m_mutex);
    m_apiEndpoint = std::move(endpoint);
}

void OrvaneDriveIPCConfiguration::setOrvaneDriveServerNotificationsEndpoint(std::optional<std::string> endpoint)
{
    MutexLock lock(m_mutex);
    m_notificationsEndpoint = std::move(endpoint);
}

void OrvaneDriveIPCConfiguration::resetServerPorts()
{
    MutexLock lock(m_mutex);
    m_apiEndpoint.reset();
    m_notificationsEndpoint.reset();
}

std::optional<std::string> OrvaneDriveIPCConfiguration::desktopSyncAPIEndpoint() const
{
    return makeRuntimeEndpoint("sync-api");
}

std::optional<std::string> OrvaneDriveIPCConfiguration::desktopSyncNotificationsEndpoint() const
{
    return makeRuntimeEndpoint("sync-notify");
}

void OrvaneDriveIPCConfiguration::storePorts()
{
    nlohmann::json ports = nlohmann::json::object();
    if (auto api = orvaneDriveServerAPIEndpoint())
        ports["api"] = *api;
    if (auto notifications = orvaneDriveServerNotificationsEndpoint())
        ports["notifications"] = *notifications;
    auto data = IPCJSONDocument::write(ports);
    if (!data) {
        DKLogError("Error while saving json configuration data for IPC",
                   (nlohmann::json{{"error", "The endpoints cannot be written as JSON."}}));
        return;
    }
    bool extensionCopyStored = storeJSONData(*data, finderExtensionPortsFilePath());
    storeJSONData(*data, applicationSupportPortsFilePath());
    if (extensionCopyStored && m_notificationCenter)
        m_notificationCenter->postNotificationName(kConfigChangedNotification);
}

bool OrvaneDriveIPCConfiguration::storeJSONData(const std::string& data, const std::filesystem::path& path) const
{
    auto folder = path.parent_path();
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        if (auto made = ApplicationSupportPaths::createDirectories(folder); !made)
            DKLogError("Cannot create folder for IPC configuration",
                       (nlohmann::json{{"error", made.error().message}, {"directory_path", folder.string()}}));
    }
    // Readers (other processes of the user) see either the old file or the whole new one; other users
    // have no business with the endpoints.
    constexpr mode_t kPortsFileMode = 0600;
    if (auto written = writeFileAtomically(path, data, kPortsFileMode); !written) {
        DKLogError("Cannot store IPC ports to file",
                   (nlohmann::json{{"store_path", path.string()}, {"error", written.error().description()}}));
        return false;
    }
    return true;
}
