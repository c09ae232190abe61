/*
 * Wires the service in a fixed sequence: create it, make it the requester's delegate, fill its
 * dispatcher with handlers, then connect it to the IPC server. The dependencies in the parts are
 * moved to the service or to the one handler that uses them, and handlers reach everything else
 * through a weak pointer to the service. The caller receives the shared pointer and, as owner,
 * decides how long the service lives.
 */
#include "Services/UIActionService/DKUIActionServiceFactory.h"

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPCNames/OVIPCPrefixName.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickCollaborationActionHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickCopyDirectLinkActionHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickIntegrationActionHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceLoadIntegrationActionsHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickCopyLinkActionHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickShareActionHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceDidClickViewInCloudActionHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceLoadLanguagePackActionHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionServiceLoadLogLevelActionHandler.h"
#include "Services/UIActionService/Handlers/DKUIActionsServiceDidClickSearchInFolderActionHandler.h"

std::shared_ptr<DKUIActionService> DKUIActionServiceFactory::uiActionService(Parts parts)
{
    // Copied before the move below, which empties the collaborators' pointers; reading the
    // requester from the parts afterwards would give null for setDelegate.
    auto requester = parts.service.requester;
    auto service = DKUIActionService::create(std::move(parts.service));
    requester->setDelegate(service);
    // The service holds the dispatcher these handlers are registered with, so a shared pointer in
    // a handler would form a cycle and the service would never be destroyed.
    std::weak_ptr<DKUIActionService> weakService = service;
    auto& dispatcher = service->remoteCallsDispatcher();
    dispatcher.registerHandler(
        std::make_shared<DKUIActionServiceLoadIntegrationActionsHandler>(weakService, std::move(parts.lockStatusFetcher)));
    dispatcher.registerHandler(std::make_shared<DKUIActionServiceDidClickIntegrationActionHandler>(weakService));
    dispatcher.registerHandler(std::make_shared<DKUIActionServiceDidClickCollaborationActionHandler>(
        weakService, std::move(parts.collaboration), std::move(parts.sessionQueue)));
    dispatcher.registerHandler(std::make_shared<DKUIActionServiceDidClickShareActionHandler>(weakService));
    dispatcher.registerHandler(std::make_shared<DKUIActionServiceDidClickCopyLinkActionHandler>(weakService));
    dispatcher.registerHandler(std::make_shared<DKUIActionServiceDidClickCopyDirectLinkActionHandler>(weakService));
    dispatcher.registerHandler(std::make_shared<DKUIActionServiceDidClickViewInCloudActionHandler>(weakService));
    dispatcher.registerHandler(
        std::make_shared<DKUIActionsServiceDidClickSearchInFolderActionHandler>(weakService, std::move(parts.searchPresenter)));
    dispatcher.registerHandler(std::make_shared<DKUIActionServiceLoadLanguagePackActionHandler>(weakService));
    dispatcher.registerHandler(std::make_shared<DKUIActionServiceLoadLogLevelActionHandler>(weakService, std::move(parts.logLevel)));
    // Comes last because calls can arrive from here on; connected earlier, one could find its
    // handler not yet registered.
    if (parts.callsDispatcher)
        parts.callsDispatcher->setDelegate(service, std::string(OVIPCPrefixName::uiAction));
    return service;
}
