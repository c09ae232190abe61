// The application's service that fetches each account's cloud configuration ("/settings-zd" on the
// drive's sync host), keeps it, tells the application (an event on the bus) and the other processes
// ("drives_cloud_configuration_update" and the "cloud_configurations_load_configurations" call) that it
// changed, answers per-drive questions about it, and removes a drive whose account limits the client to
// directory domains this computer has not joined.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerDelegate.h"
#include "Common/IPCNames/OVCloudConfigurationEvent.h"
#include "Components/UserPreferences/OVGeneralNotificationPublisher.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/Mutex.h"
#include "Services/CloudConfigurationService/Action/DKCloudConfigurationActionFactory.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationActiveDirectoryChecker.h"
#include "Services/CloudConfigurationService/Storage/DKCloudConfigurationStorage.h"
#include "Services/RemoteActionService/DKRemoteActionBackends.h"

// Owned by the application (std::shared_ptr). Thread-safe: all methods. Polls run on the global queue,
// replies on the backend's threads, drive events on the bus's queue, the IPC call on the server's
// callbacks queue. m_mutex guards the running state and the timer; nothing is called under it.
class DKCloudConfigurationService final : public OrvaneDriveServerDelegate,
                                          public OVEventListener,
                                          public std::enable_shared_from_this<DKCloudConfigurationService> {
public:
    static constexpr const char* kPrefix = "cloud_configurations";
    static constexpr const char* kLoadConfigurationsMethod = OVCloudConfigurationEvent::loadConfigurations.data();
    static constexpr const char* kUpdateNotification = "drives_cloud_configuration_update";
    static constexpr auto kMinimumPollingInterval = std::chrono::seconds(60);
    static constexpr auto kDefaultPollingInterval = std::chrono::seconds(900);
    static constexpr std::size_t kMaximumReplyBytes = 1024 * 1024;  // larger replies are refused unparsed

    struct Collaborators {
        std::shared_ptr<OVGeneralNotificationPublisher> publisher;  // the IPC server; may be null
        std::chrono::duration<double> pollingInterval = kDefaultPollingInterval;
        std::shared_ptr<DKDataStorage> dataStorage;
        std::shared_ptr<DKCloudConfigurationDrives> drives;
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<DKRemoteActionBackends> backendProvider;
        std::shared_ptr<DKCloudConfigurationActionFactory> actionFactory;
        // Internet state and per-drive connections; null: always connected.
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::shared_ptr<DKCloudConfigurationActiveDirectoryChecker> activeDirectoryChecker;
        DispatchQueuePtr timerQueue;  // default: the main queue
    };

    // Registers for drive events and observes the internet connection. Starts stopped.
    static std::shared_ptr<DKCloudConfigurationService> create(Collaborators collaborators);
    explicit DKCloudConfigurationService(Collaborators collaborators);
    ~DKCloudConfigurationService() override;

    // Loads the store, polls at once and starts the poll timer; false when already running.
    bool start();
    bool stop();
    int status() const;

    // Polls every unique account, asynchronously; completion (optional) runs after the poll's end.
    void checkCloudConfiguration(std::function<void()> completion = nullptr);
    void checkCloudConfigurationForDrive(const Drive& drive, std::function<void()> completion = nullptr);
    void checkCloudConfigurationForAccounts(std::vector<Account> accounts, std::function<void()> completion = nullptr);

    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    // The configuration stored for the drive's actual domain and user id.
    std::shared_ptr<DKCloudConfiguration> configurationForDrive(const Drive& drive) const;
    // The configuration stored for the account's drive (keyed by the actual domain).
    std::shared_ptr<DKCloudConfiguration> cloudConfigurationFor(const Account& account) const;
    nlohmann::json cloudConfiguration() const { return m_storage->cloudConfiguration(); }

    bool isVortiqAvailableForDrive(const Drive& drive) const;
    bool isLocalizationEnabled(const Drive& drive) const;
    bool canResetLocalization(const Drive& drive) const;
    bool isConnectedFoldersEnabledForDrive(const Drive& drive) const;
    bool canUsersMarkFoldersForOfflineAccess(const Drive& drive) const;
    bool isUpgradeNotificationsEnabledForDrive(const Drive& drive) const;
    bool isUpgradeNotificationsEnabled() const;
    double localReadEventPeriodForDrive(const Drive& drive) const;
    std::optional<double> syncSizeLimitForDrive(const Drive& drive) const;
    std::optional<std::string> syncSizePolicyForDrive(const Drive& drive) const;
    std::optional<std::string> connectivityCheckTroubleshootApiEndpointForDrive(const Drive& drive) const;
    std::optional<std::string> connectivityCheckTroubleshootIPForDrive(const Drive& drive) const;
    std::optional<std::string> connectivityCheckTroubleshootPublicDomainForDrive(const Drive& drive) const;

    std::chrono::duration<double> pollingInterval() const { return m_pollingInterval; }

private:
    void handleReply(const Account& account, const std::string& body);
    void completePoll();
    void enforceEntitlement();
    void publish();
    void connectionChanged(bool hasInternet);

    // Set once in the constructor.
    const Collaborators m_collaborators;
    const std::chrono::duration<double> m_pollingInterval;
    const std::shared_ptr<DKCloudConfigurationStorage> m_storage;
    DKNamedEventsSyncHandlersDispatcher m_remoteCallsDispatcher;
    ConnectionObservationTokenPtr m_connectionObservationToken;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    bool m_poolingTimerStarted GUARDED_BY(m_mutex) = false;
    DispatchTimerPtr m_poolingTimer GUARDED_BY(m_mutex);
};
