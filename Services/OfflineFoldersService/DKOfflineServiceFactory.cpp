// The offline service's construction, in the order its parts depend on each other.
#include "Services/OfflineFoldersService/DKOfflineServiceFactory.h"

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPCNames/OVIPCPrefixName.h"
#include "Common/Logger/DKLoggerTxtFileFormatter.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceConnectFolderHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceConnectedFolderChangedNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceDisconnectFolderHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceExcludePathHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceIncludePathHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceLoadAllSyncedPathsHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceLoadConnectedFoldersHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceLoadSubscribedPathsHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServicePathDeletedNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServicePathMovedNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServicePathStatusUpdateNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServicePathsIgnoredNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceSubscribePathHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceSubscriptionChangedNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceSyncStatusUpdateNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceTaskCompletedNotificationHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceUnsubscribePathHandler.h"
#include "Services/OfflineFoldersService/Handlers/DKOfflineServiceUnsyncedContentMovedNotificationHandler.h"

namespace {
// The "offline_" calls, one handler each, on the service's call dispatcher in the order they are asked
// (the first that accepts a name answers).
void registerCallHandlers(const std::shared_ptr<DKOfflineService>& service,
                          const std::shared_ptr<OVConnectionMonitorProtocol>& monitor, const std::string& connectedSuffix)
{
    std::weak_ptr<DKOfflineService> weak = service;
    std::vector<std::shared_ptr<DKOfflineServiceCallHandler>> handlers = {
        std::make_shared<DKOfflineServiceSubscribePathHandler>(weak, monitor),
        std::make_shared<DKOfflineServiceUnsubscribePathHandler>(weak, monitor),
        std::make_shared<DKOfflineServiceIncludePathHandler>(weak, monitor),
        std::make_shared<DKOfflineServiceExcludePathHandler>(weak, monitor),
        std::make_shared<DKOfflineServiceConnectFolderHandler>(weak, monitor, connectedSuffix),
        std::make_shared<DKOfflineServiceDisconnectFolderHandler>(weak, monitor),
        std::make_shared<DKOfflineServiceLoadSubscribedPathsHandler>(weak),
        std::make_shared<DKOfflineServiceLoadAllSyncedPathsHandler>(weak),
        std::make_shared<DKOfflineServiceLoadConnectedFoldersHandler>(weak),
    };
    for (auto& handler : handlers)
        service->callsDispatcher()->registerHandler(std::move(handler));
}

// The sync engine's notifications, one handler per kind, in the order they are asked.
void registerNotificationHandlers(const std::shared_ptr<DKOfflineService>& service,
                                  const std::shared_ptr<DKDrivesService>& drivesService,
                                  const std::shared_ptr<OVBackendProvider>& backendProvider)
{
    std::weak_ptr<DKOfflineService> weak = service;
    std::vector<std::shared_ptr<DKOfflineServiceNotificationHandler>> handlers = {
        std::make_shared<DKOfflineServiceSyncStatusUpdateNotificationHandler>(weak),
        std::make_shared<DKOfflineServicePathsIgnoredNotificationHandler>(weak),
        std::make_shared<DKOfflineServicePathStatusUpdateNotificationHandler>(weak),
        std::make_shared<DKOfflineServiceSubscriptionChangedNotificationHandler>(weak),
        std::make_shared<DKOfflineServiceConnectedFolderChangedNotificationHandler>(weak),
        std::make_shared<DKOfflineServiceUnsyncedContentMovedNotificationHandler>(weak),
        std::make_shared<DKOfflineServicePathMovedNotificationHandler>(weak),
        std::make_shared<DKOfflineServiceTaskCompletedNotificationHandler>(weak, drivesService, backendProvider),
        std::make_shared<DKOfflineServicePathDeletedNotificationHandler>(weak),
    };
    for (auto& handler : handlers)
        service->notificationsDispatcher()->registerHandler(std::move(handler));
}
}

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
    registerCallHandlers(service, parts.connectionMonitor, parts.connectedSuffix);
    registerNotificationHandlers(service, drivesService, parts.backendProvider);
    if (parts.callsDispatcher)
        parts.callsDispatcher->setDelegate(service, std::string(OVIPCPrefixName::offline));
    return service;
}
