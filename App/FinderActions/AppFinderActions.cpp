#include "App/FinderActions/AppFinderActions.h"

#include "App/FinderActions/AppFinderActionsPresenter.h"
#include "App/FinderActions/AppCollaborationIntegrations.h"
#include "App/OpenFile/AppOpenFileSources.h"
#include "App/Installation/OVInstallationURLSchemeValidator.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "App/FinderActions/AppMountedDrivesSource.h"
#include "App/FinderActions/AppPasteboard.h"
#include "App/FinderActions/AppSearchInFolderStandIn.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/UIActionService/DKUIActionServiceFactory.h"
#include "UI/Collaboration/CollaborationNotificationCenter.h"

namespace {

// The co-editing presentation of the co-editing action, over the user notifications.
std::shared_ptr<CollaborationNotificationCenter> collaborationCenter(const std::shared_ptr<UserNotificationCenter>& notifications,
                                                                     const std::shared_ptr<AppCollaborationIntegrations>& integrations,
                                                                     const std::shared_ptr<AppOpenFileSources>& sources)
{
    auto applications = std::make_shared<ApplicationsProvider>(OVInstallationURLSchemeValidator::kDesktopEntryName);
    CollaborationNotificationCenter::Collaborators parts;
    std::weak_ptr<UserNotificationCenter> weakNotifications = notifications;
    parts.postNotification = [weakNotifications](const std::string& title, const std::string& body) {
        if (auto center = weakNotifications.lock())
            center->scheduleNotification(UserNotification{title, body, nlohmann::json::object()});
    };
    parts.fileSystemInteractor = std::make_shared<FileSystemInteractor>(applications, DispatchQueue::global(), DispatchQueue::main());
    parts.integrationsProvider = integrations;
    parts.uiActionsRequester = integrations;
    parts.connectionMonitor = ConnectionMonitor::sharedInstance();
    if (sources) {
        parts.uploadsProvider = sources->uploads;
        parts.skippedFilesProvider = sources->skippedFiles;
        parts.skippedFilesManager = sources->skippedFiles;
    }
    return CollaborationNotificationCenter::create(std::move(parts));
}

}  // namespace

std::shared_ptr<DKUIActionService> AppFinderActions::startUIActionService(Parts parts)
{
    auto logger = Logger::sharedLogger();
    if (!parts.callsDispatcher || !parts.backendProvider) {
        logger->error("Cannot start UI Action Service", {{"error", "no IPC server or backend provider"}});
        return nullptr;
    }
    const auto& monitor = ConnectionMonitor::sharedInstance();
    DKUIActionServiceFactory::Parts factoryParts;
    factoryParts.service.requester = DKUIActionsRequester::create(parts.backendProvider, monitor);
    factoryParts.service.drivesSource = std::make_shared<AppMountedDrivesSource>(parts.drivesService);
    factoryParts.service.presenter =
        std::make_shared<AppFinderActionsPresenter>(parts.notificationCenter, parts.alertPresentation);
    factoryParts.service.pasteboard = std::make_shared<AppPasteboard>();
    factoryParts.service.connectionMonitor = monitor;
    factoryParts.service.permissionsFetcher = DKPermissionsFetcher::permissionsFetcherWithBackendProvider(parts.backendProvider);
    factoryParts.service.partnerIntegrationsFetcher = std::make_shared<DKPartnerIntegrationsFetcher>(parts.backendProvider);
    if (parts.storageFolder)
        factoryParts.service.dataStorage = DKDataStorage::storageWithStoragePath(
            *parts.storageFolder / DKUIActionService::kStorageFileName, KeyedArchiveClasses{});
    factoryParts.service.listenersDispatcher = parts.listenersDispatcher;
    // The co-editing sessions use a requester without a delegate: they show their own outcome.
    auto collaborationIntegrations = parts.openFileSources && parts.openFileSources->integrations
                                         ? parts.openFileSources->integrations
                                         : std::make_shared<AppCollaborationIntegrations>();
    collaborationIntegrations->setRequester(factoryParts.service.requester->copy());
    factoryParts.collaboration = collaborationCenter(parts.notificationCenter, collaborationIntegrations, parts.openFileSources);
    factoryParts.lockStatusFetcher = std::move(parts.lockStatusFetcher);
    factoryParts.callsDispatcher = parts.callsDispatcher;
    factoryParts.searchPresenter = std::make_shared<AppSearchInFolderStandIn>(std::move(parts.showSearch));
    factoryParts.logLevel = std::move(parts.logLevel);
    auto service = DKUIActionServiceFactory::uiActionService(std::move(factoryParts));
    collaborationIntegrations->setService(service);
    // Every successful fetch of a drive's integrations brings its co-editing settings in line.
    if (parts.openFileSources && parts.openFileSources->collaborationPreferencesUpdater)
        service->registerObserver(
            [updater = parts.openFileSources->collaborationPreferencesUpdater](
                const std::optional<std::vector<partnerkit::Integration>>& integrations, const Drive& drive) {
                if (integrations)
                    updater->integrationsDidUpdate(*integrations, drive);
            });
    logger->debug("Starting UI Action Service");
    if (auto started = service->start(); !started)
        logger->error("Cannot start UI Action Service", {{"error", started.error().message}});
    return service;
}
