// The extension's only door to the application: owns the data-connector monitor, keeps the current IPC
// client, sends the extension's requests through it and passes the application's replies and
// notifications to its delegate. At every connection it also points the process's client bridge at
// itself, through which the extension's analytics reach the application.
#pragma once

#include <cstdint>
#include <filesystem>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientDelegate.h"
#include "FinderExtension/Connection/DKDataConnectorMonitor.h"
#include "FinderExtension/Service/DKFinderSyncServiceDelegate.h"
#include "Platform/Dispatch/Mutex.h"

// Owner: the module (std::shared_ptr, made with create()). Thread-safe: requests from any thread; the
// client is replaced and dropped under m_mutex and read once per request; no call is made holding it.
class DKFinderSyncService : public DKDataConnectorMonitorDelegate,
                            public OrvaneDriveClientDelegate,
                            public std::enable_shared_from_this<DKFinderSyncService> {
public:
    using Success = OrvaneDriveClient::Success;
    using Failure = OrvaneDriveClient::Failure;

    static std::shared_ptr<DKFinderSyncService> create(DKDataConnectorIPCConfigurationFile configurationFile);
    ~DKFinderSyncService() override;

    void setDelegate(std::weak_ptr<DKFinderSyncServiceDelegate> delegate);
    // Logs and makes the monitor's first refresh; the owner calls refresh() every
    // DKDataConnectorMonitor::kRefreshIntervalMilliseconds.
    void connect();
    void refresh();
    bool hasClient() const;

    // Requests; each does nothing when there is no client.
    void loadMountedDrives();
    void didUpdateObservedPaths();
    void loadSubscribedPathsForDriveID(const std::string& driveId);
    void loadConnectedFoldersForDriveID(const std::string& driveId);
    void loadSyncPathStatusesForDriveID(const std::string& driveId);
    void loadVortiqSyncedFoldersForDriveID(const std::string& driveId);
    void loadLanguagePack();
    // The application's connection state and the drives' cloud configurations (issued at every
    // connection); a reply that is not an object is logged and not passed on.
    void requestNetworkReachability();
    void requestCloudConfiguration();
    // The application's log level, applied through changeLogLevel (issued at every connection).
    void loadLogLevel();
    // Sets the extension's log level: 600 whatever is asked while the marker file "log_all" lies beside
    // the ports file; otherwise one of 0, 100 ... 600, and any other value is refused with an error line.
    void changeLogLevel(std::uint64_t level);
    void subscribePaths(const std::vector<std::string>& paths, const std::string& driveId);
    void unsubscribePaths(const std::vector<std::string>& paths, const std::string& driveId);
    void includePaths(const std::vector<std::string>& paths, const std::string& driveId);
    void excludePaths(const std::vector<std::string>& paths, const std::string& driveId);
    void connectFolder(const std::string& path);
    void disconnectFolder(const std::string& localPath, const std::string& cloudPath, const std::string& driveId);
    void didClickCopyLinkActionForPath(const std::string& path, bool isFolder, const std::string& driveId);
    void didClickCopyDirectLinkActionForPath(const std::string& path, bool isFolder, const std::string& driveId);
    void didClickShareActionForPaths(const std::vector<std::string>& paths, bool isFolder, const std::string& driveId);
    void didClickViewInCloudActionForPath(const std::string& path, bool isFolder, const std::string& driveId);
    void didClickSearchInFolderActionForPath(const std::string& path, const std::string& driveId);
    void didClickIntegrationAction(const nlohmann::json& action, const std::string& driveId);
    void openOfflineManagerForDriveID(const std::string& driveId);
    // The caller's callbacks run on the client's callbacks queue; neither runs without a client.
    void loadIntegrationActionsForSelectedItems(const nlohmann::json& selectedItems, const std::string& driveId,
                                                Success success, Failure failure);

    // DKDataConnectorMonitorDelegate
    void dataConnectorMonitorDidRefreshWithNewClient(DKDataConnectorMonitor& monitor,
                                                     std::shared_ptr<OrvaneDriveClient> client) override;
    void dataConnectorMonitorDidConnectToApplication(DKDataConnectorMonitor& monitor) override;
    void dataConnectorMonitorDidLoseConnectionToApplication(DKDataConnectorMonitor& monitor) override;
    // OrvaneDriveClientDelegate
    void orvaneDriveClientDidReceiveNotification(
        OrvaneDriveClient& client, const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override;
    // The dispatch of one notification (also the test entry).
    void didReceiveNotification(const std::string& name, const nlohmann::json& params);

private:
    explicit DKFinderSyncService(DKDataConnectorIPCConfigurationFile configurationFile);
    std::shared_ptr<OrvaneDriveClient> currentClient() const;
    std::shared_ptr<DKFinderSyncServiceDelegate> delegate() const;
    // Sends one call; successMessage and failureMessage are logged at debug level.
    void send(const std::string& method, nlohmann::json params, std::string successMessage,
              std::string failureMessage, std::function<void(const nlohmann::json&)> onSuccess = nullptr);
    // The four per-drive loads: a reply is logged at verbose level with successMessage, a failed call at
    // error level with failureMessage; a reply with an "error" entry is logged with replyErrorMessage, also
    // at error level, and not passed on.
    void load(const std::string& method, const std::string& driveId, const char* successMessage,
              const char* failureMessage, const char* replyErrorMessage,
              void (DKFinderSyncServiceDelegate::*operation)(const nlohmann::json&));

    // Driven by one thread at a time (connect/refresh).
    DKDataConnectorMonitor m_monitor;
    const std::filesystem::path m_extensionFolder;  // holds the ports file and the marker file
    mutable Mutex m_mutex;
    std::shared_ptr<OrvaneDriveClient> m_client GUARDED_BY(m_mutex);
    std::weak_ptr<DKFinderSyncServiceDelegate> m_delegate GUARDED_BY(m_mutex);
};
