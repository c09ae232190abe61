// The file-system daemon's session with the application: the IPC client and the notifications it
// brings, the drive details ("drives_details"), the drive's cloud configuration, networking and
// reachability, the sync availability, the status notifier and the notification handlers, and the mount
// with its mounter's callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "FileSystem/Lifecycle/DaemonMountComponentsFactory.h"
#include "FileSystem/Lifecycle/DaemonShutdown.h"
#include "FileSystem/Lifecycle/DaemonState.h"
#include "FileSystem/Lifecycle/Mounter/OrvaneDriveMounter.h"

class DKAddonCommandsNotificationHandler;
struct Drive;

namespace daemonlifecycle {

// Owner: DaemonLaunch (std::shared_ptr; the IPC client and callbacks hold it weakly, the mounter by a
// plain pointer while the state holds the mounter). Start-up after "drives_details", the notification
// handlers and the mount run on the IPC client's callbacks queue; mount events arrive on the FUSE host's
// threads. Thread-safe: all methods; what they share is in DaemonState.
class DaemonSession : public OrvaneDriveClientDelegate,
                      public OrvaneDriveMounterDelegate,
                      public std::enable_shared_from_this<DaemonSession> {
public:
    // The key text of the cipher that opens the sealed values of the drive details (the proxy password).
    static constexpr const char* kDataCipherKeyText = "com.orvane.Orvane-Drive.secrets";

    static std::shared_ptr<DaemonSession> create(std::shared_ptr<DaemonState> state,
                                                 std::shared_ptr<DaemonShutdown> shutdown);
    ~DaemonSession() override;

    // Makes the IPC client for the application's endpoints, with this session as its delegate.
    void setupOrvaneDriveClient(const std::string& serverEndpoint, const std::string& notificationsEndpoint);
    // Asks the connected client for the drive; its reply sets up the notifier, networking and reachability,
    // mounts, and asks for the cloud configuration and the sync availability.
    void fetchDriveDetails();

    // The reply of "drives_details" for the log: every secret value (tokens, passwords...) masked.
    static nlohmann::json redactedDriveDetails(const nlohmann::json& reply);
    // The drive's entry of a "cloud_configurations_load_configurations" reply: {domain URL: {user id as
    // text: configuration}}; none for any other shape.
    // The domain the application keys a drive's cloud configuration by: its actual domain, or its domain
    // when it has none.
    static const std::string& configurationDomain(const std::string& actualDomainURL, const std::string& domainURL)
    {
        return actualDomainURL.empty() ? domainURL : actualDomainURL;
    }
    static std::optional<nlohmann::json> driveCloudConfiguration(const nlohmann::json& reply,
                                                                 const std::string& domainURL,
                                                                 std::optional<std::uint64_t> userId);
    // The hosts an add-on command may send the drive's item to: the service's domain and the drive's hosts.
    static std::vector<std::string> addonDomains(const Drive& drive);
    // What the cloud events need of the current user's account (read anew at each call: tokens change).
    static REDAccount currentEventsAccount();

    // IPC client delegate.
    void orvaneDriveClientDidReceiveNotification(
        OrvaneDriveClient& client, const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override;
    // Mounter delegate.
    void orvaneDriveMounterWillMount(OrvaneDriveMounter& mounter) override;
    void orvaneDriveMounterDidMount(OrvaneDriveMounter& mounter) override;
    void orvaneDriveMounterDidFailToMount(OrvaneDriveMounter& mounter, const Error& error) override;
    void orvaneDriveMounterDidUnmount(OrvaneDriveMounter& mounter, std::function<void()> completion) override;
    void orvaneDriveMounterWillUnmount(OrvaneDriveMounter& mounter) override;
    void orvaneDriveMounterDidFailToUnmount(OrvaneDriveMounter& mounter, const Error& error) override;

private:
    DaemonSession(std::shared_ptr<DaemonState> state, std::shared_ptr<DaemonShutdown> shutdown);

    // The steps after the drive details arrived, in order.
    void didReceiveDriveDetails(const nlohmann::json& reply);
    void setupOrvaneDriveNotifier();
    bool setupNetworking();
    void initApplicationReachability();
    void checkUserAndMount();
    void mountFilesystem(const std::string& drivePreferencesKey);
    void setupNotificationHandlerDispatcher(OrvaneDriveMounter& mounter);
    std::shared_ptr<DKAddonCommandsNotificationHandler> makeAddonCommandsHandler();
    void requestCloudConfiguration();
    void requestSyncAvailability();
    void setSyncAvailability(bool enabled);

    // Set once in the constructor.
    const std::shared_ptr<DaemonState> m_state;
    const std::shared_ptr<DaemonShutdown> m_shutdown;
};

}  // namespace daemonlifecycle
