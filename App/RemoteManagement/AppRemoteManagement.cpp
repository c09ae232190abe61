#include "App/RemoteManagement/AppRemoteManagement.h"

#include "Common/DataStorage/DKDataStorage.h"
#include "Common/EventBus/OVEventType.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Common/Shell/DKShellCommandRunner.h"
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderBuilder.h"
#include "Common/BuildInfo/BuildInfo.h"
#include "Services/CloudConfigurationService/Adapters/DKCloudConfigurationDrivesService.h"
#include "Services/CloudConfigurationService/Adapters/DKCrashReportCloudConfigurationSource.h"
#include "Services/CloudConfigurationService/Adapters/DKCrashReportConfiguratorEvents.h"
#include "Services/RemoteActionService/Adapters/DKRemoteActionBackendProvider.h"
#include "Services/RemoteActionService/Adapters/DKRemoteActionDesktopSyncEngine.h"
#include "Services/RemoteActionService/Adapters/DKRemoteActionDriveCoordinators.h"
#include "Services/RemoteActionService/Adapters/DKRemoteActionDrivesServiceSource.h"
#include "Services/RemoteActionService/Adapters/DKRemoteActionSupportDrives.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}

std::shared_ptr<AppRemoteManagement> AppRemoteManagement::create(Parts parts)
{
    auto management = std::make_shared<AppRemoteManagement>();
    auto backends = std::make_shared<DKRemoteActionBackendProvider>(parts.backendProvider);
    auto syncEngine = std::make_shared<DKRemoteActionDesktopSyncEngine>(parts.desktopSyncManager);
    auto driveOperations = std::make_shared<DKRemoteActionDriveCoordinators>(parts.driveConnector, parts.driveRemover);
    auto configurationDrives = std::make_shared<DKCloudConfigurationDrivesService>(parts.drivesService);
    // "Private/Storage" of the working directory; without it the files cannot be written (logged there)
    // and everything stays in memory.
    std::filesystem::path storage;
    if (parts.workingDirectory)
        if (auto folder = parts.workingDirectory->privateSettingsFolderDirectory("Storage"))
            storage = *folder;

    // Cloud configuration.
    DKCloudConfigurationService::Collaborators configuration;
    configuration.publisher = parts.publisher;
    configuration.pollingInterval = std::chrono::duration<double>(parts.cloudConfigurationPollingInterval);
    configuration.dataStorage =
        DKDataStorage::storageWithStoragePath(storage / DKCloudConfigurationStorage::kFileName, KeyedArchiveClasses{});
    configuration.drives = configurationDrives;
    configuration.listenersDispatcher = parts.listenersDispatcher;
    configuration.backendProvider = backends;
    configuration.actionFactory =
        std::make_shared<DKCloudConfigurationActionFactory>(syncEngine, driveOperations, parts.scheduleDeviceNotAllowed);
    configuration.connectionMonitor = parts.connectionMonitor;
    configuration.activeDirectoryChecker =
        DKCloudConfigurationActiveDirectoryChecker::checkerWithCommandRunner(std::make_shared<DKShellCommandRunner>());
    management->m_cloudConfiguration = DKCloudConfigurationService::create(std::move(configuration));
    if (parts.callsDispatcher)
        parts.callsDispatcher->setDelegate(management->m_cloudConfiguration, DKCloudConfigurationService::kPrefix);
    management->m_notifier =
        DKCloudConfigurationUpdatesNotifier::create(parts.listenersDispatcher, management->m_cloudConfiguration, configurationDrives);

    // Crash reports follow the accounts and their configurations.
    if (parts.crashReportDefaults) {
        management->m_crashReportConfigurator = std::make_shared<CrashReportConfigurator>(
            std::make_shared<DKCrashReportCloudConfigurationSource>(configurationDrives, management->m_cloudConfiguration),
            parts.crashReportDefaults, parts.deviceID, parts.gitRevision);
        auto events = std::make_shared<DKCrashReportConfiguratorEvents>(management->m_crashReportConfigurator);
        if (parts.listenersDispatcher) {
            parts.listenersDispatcher->addListener(events, OVEventType::of<CloudConfigurationUpdatedEvent>());
            parts.listenersDispatcher->addListener(events, OVEventType::of<DrivesServiceRemovedDriveEvent>());
            parts.listenersDispatcher->addListener(events, OVEventType::of<DrivesServiceAddedDriveEvent>());
        }
        management->m_crashReportEvents = std::move(events);
    }

    // Remote actions.
    auto drivesSource = std::make_shared<DKRemoteActionDrivesServiceSource>(parts.drivesService);
    auto supportLogs = std::make_shared<OVSupportLogsProviderBuilder>(
        parts.backendProvider, std::make_shared<DKRemoteActionSupportDrives>(drivesSource), parts.appVersion,
        BuildInfo::osVersion());
    DKRemoteActionFactory::Collaborators factoryParts;
    factoryParts.drives = drivesSource;
    factoryParts.backends = backends;
    factoryParts.syncEngine = syncEngine;
    factoryParts.driveOperations = driveOperations;
    factoryParts.supportLogsProviderBuilder = [supportLogs](std::shared_ptr<const Drive> drive) {
        return supportLogs->buildForRemoteLogPullWithDrive(std::move(drive));
    };
    factoryParts.notifier = management->m_notifier;
    auto factory = DKRemoteActionFactory::create(std::move(factoryParts));
    DKRemoteActionService::Collaborators remoteParts;
    remoteParts.drives = drivesSource;
    remoteParts.storage = DKRemoteActionStorage::storageWithStoragePath(storage / DKRemoteActionStorage::kFileName, factory);
    remoteParts.executor = DKRemoteActionExecutor::create();
    remoteParts.pollingInterval = std::chrono::duration<double>(parts.remoteActionPollingInterval);
    remoteParts.backends = backends;
    remoteParts.factory = factory;
    if (auto monitor = parts.connectionMonitor)
        remoteParts.hasConnectionForDriveId = [monitor](const std::string& driveId) {
            return monitor->hasConnectionForDriveId(driveId);
        };
    management->m_remoteActions = DKRemoteActionService::create(std::move(remoteParts));
    return management;
}

void AppRemoteManagement::start()
{
    logger()->debug("Starting Cloud Configuration Service");
    // A connection change may have started it already.
    if (m_cloudConfiguration->status() != 0 && !m_cloudConfiguration->start())
        logger()->error("Cannot start Cloud Configuration Service");
    if (m_crashReportConfigurator) {
        logger()->debug("Starting Crash Report Configurator");
        m_crashReportConfigurator->start();
    }
    logger()->info("Starting Remote Action Service");
    if (auto started = m_remoteActions->start(); !started)
        logger()->error("Cannot start Remote Action Service", {{"error", started.error().message}});
}
