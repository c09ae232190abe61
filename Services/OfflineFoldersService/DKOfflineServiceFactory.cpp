// The offline service's construction, in the order its parts depend on each other.
#include "Services/OfflineFoldersService/DKOfflineServiceFactory.h"

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPCNames/OVIPCPrefixName.h"
#include "Common/Logger/DKLoggerTxtFileFormatter.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Services/OfflineFoldersService/DKOfflineServiceCallHandlers.h"
#include "Services/OfflineFoldersService/DKOfflineServiceNotificationHandlers.h"
#include "Services/OfflineFoldersService/DKOfflineServiceTaskCompletedHandler.h"

std::shared_ptr<DKOfflineService> DKOfflineServiceFactory::offlineService(Parts parts)
{
    if (!parts.service.logger && parts.logToOwnFile) {
        auto backend = ZDLoggerFactory::sharedInstance().loggingBackendWithLogFileName(
            "offline.log", std::nullopt, std::make_shared<DKLoggerTxtFileFormatter>());
        if (backend)
            parts.service.logger = std::make_shared<Logger>(Logger::Backends{backend});
    }
    auto drivesService = parts.service.drivesService;
    auto service = DKOfflineService::create(std::move(parts.service));
    DKOfflineServiceCallHandlers::registerAll(service, parts.connectionMonitor, parts.connectedSuffix);
    DKOfflineServiceNotificationHandlers::registerAll(service);
    auto taskCompleted = std::make_shared<DKOfflineServiceTaskCompletedHandler>(drivesService, parts.backendProvider);
    service->registerNotificationHandler("task_completed",
                                         [taskCompleted](const nlohmann::json& params) { return taskCompleted->handle(params); });
    if (parts.callsDispatcher)
        parts.callsDispatcher->setDelegate(service, std::string(OVIPCPrefixName::offline));
    return service;
}
