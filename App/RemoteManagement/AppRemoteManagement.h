// The application's remote management, built once at start-up: the cloud-configuration service with its
// updates notifier, the crash-report configurator that follows the configurations, and the
// remote-action service with its executor, factory and stored wipes.
#pragma once

#include <memory>

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/Logger/CrashReport/CrashReportConfigurator.h"
#include "Common/Logger/CrashReport/CrashReportDefaults.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveRemover.h"
#include "Components/UserPreferences/OVGeneralNotificationPublisher.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationService.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifier.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/RemoteActionService/DKRemoteActionService.h"

class OrvaneDriveServerIncomingCallsDispatcher;

// Owned by the application delegate. Built and started on the main queue; the services it holds are
// thread-safe themselves.
class AppRemoteManagement {
public:
    struct Parts {
        std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> callsDispatcher;
        std::shared_ptr<OVGeneralNotificationPublisher> publisher;
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;
        std::shared_ptr<DKBackendProvider> backendProvider;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<DKDesktopSyncManager> desktopSyncManager;  // null: no sync engine installed
        std::shared_ptr<DKDriveConnector> driveConnector;
        std::shared_ptr<DKDriveRemover> driveRemover;
        std::shared_ptr<OrvaneDriveWorkingDirectory> workingDirectory;
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;
        std::shared_ptr<CrashReportDefaults> crashReportDefaults;  // null: no crash-report configuration
        std::function<void(const std::string& driveName)> scheduleDeviceNotAllowed;
        double cloudConfigurationPollingInterval = 900;  // seconds
        double remoteActionPollingInterval = 900;        // seconds
        std::string deviceID;
        std::string gitRevision;
        std::string appVersion;
    };

    static std::shared_ptr<AppRemoteManagement> create(Parts parts);

    // Starts, in this order, the cloud-configuration service, the crash-report configurator and the
    // remote-action service; a failure is logged and the next one starts.
    void start();

    const std::shared_ptr<DKCloudConfigurationService>& cloudConfigurationService() const { return m_cloudConfiguration; }
    const std::shared_ptr<DKCloudConfigurationUpdatesNotifier>& notifier() const { return m_notifier; }
    const std::shared_ptr<DKRemoteActionService>& remoteActionService() const { return m_remoteActions; }

private:
    // Set once by create().
    std::shared_ptr<DKCloudConfigurationService> m_cloudConfiguration;
    std::shared_ptr<DKCloudConfigurationUpdatesNotifier> m_notifier;
    std::shared_ptr<CrashReportConfigurator> m_crashReportConfigurator;
    std::shared_ptr<OVEventListener> m_crashReportEvents;
    std::shared_ptr<DKRemoteActionService> m_remoteActions;
};
