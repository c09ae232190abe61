#include "App/FinderActions/AppFinderActions.h"

#include "App/FinderActions/AppFinderActionsPresenter.h"
#include "App/FinderActions/AppItemIdentifiers.h"
#include "App/FinderActions/AppMountedDrivesSource.h"
#include "App/FinderActions/AppPasteboard.h"
#include "App/FinderActions/AppSearchInFolderStandIn.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/UIActionService/DKUIActionServiceFactory.h"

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
    factoryParts.service.itemIdentifiers = std::make_shared<AppItemIdentifiers>(parts.backendProvider);
    factoryParts.callsDispatcher = parts.callsDispatcher;
    factoryParts.searchPresenter = std::make_shared<AppSearchInFolderStandIn>(std::move(parts.showSearch));
    factoryParts.logLevel = std::move(parts.logLevel);
    auto service = DKUIActionServiceFactory::uiActionService(std::move(factoryParts));
    logger->debug("Starting UI Action Service");
    if (auto started = service->start(); !started)
        logger->error("Cannot start UI Action Service", {{"error", started.error().message}});
    return service;
}
