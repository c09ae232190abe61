#include "Services/CommandLineService/DKCommandLineServiceFactory.h"

#include "Common/Constants/OVCliCommand.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Services/CommandLineService/DKCommandLineSkippedProvider.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceApplicationVersionHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceBandwidthThrottlingHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceConfigureDriveHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceConnectedFoldersHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveAdditionHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveConnectionHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveRemovalHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceHostsHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceIgnoreSkippedFilesHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceKeyboardShortcutHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListConnectedFoldersHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListDrivesHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListFileProgressesHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListOfflineFoldersHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListRecentsHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListSkippedFilesHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceNetworkStatusQueryHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceOfflineSubscriptionHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServicePreferencesUpdatesHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceRetrySkippedFilesHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceSyncAvailabilityHandler.h"

std::shared_ptr<DKCommandLineService> DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(
    const std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher>& serverCallbacksDispatcher,
    const DKCommandLineServiceCollaborators& collaborators)
{
    std::shared_ptr<DKDataStorage> storage;
    if (!collaborators.pendingCommandsFile.empty()) {
        // A failure shows when the storage saves (logged there); the lists stay in memory.
        (void)ApplicationSupportPaths::createDirectories(collaborators.pendingCommandsFile.parent_path());
        storage = DKDataStorage::storageWithStoragePath(collaborators.pendingCommandsFile, KeyedArchiveClasses{});
    }
    auto dispatcher = std::make_shared<DKNamedEventsSyncHandlersDispatcher>();
    auto service = DKCommandLineService::serviceWithOrvaneDriveServer(
        serverCallbacksDispatcher ? serverCallbacksDispatcher->server() : nullptr, dispatcher, storage,
        collaborators.connectionMonitor, collaborators.offline);
    service->setListenersDispatcher(collaborators.listenersDispatcher);
    const auto& drives = collaborators.drives;
    const auto& offline = collaborators.offline;

    const auto& transfers = collaborators.transfers;
    const auto& preferences = collaborators.preferences;
    const auto& listings = collaborators.folderListings;
    auto skipped = drives && transfers ? std::make_shared<DKCommandLineSkippedProvider>(drives, transfers) : nullptr;

    // The order in which the handlers are asked. Stand-ins mark the collaborators still to be wired.
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceListDrivesHandler>(service, drives));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceListSkippedFilesHandler>(service, skipped));
    dispatcher->registerHandler(
        std::make_shared<DKCommandLineServiceRetrySkippedFilesHandler>(service, skipped, transfers, drives));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceIgnoreSkippedFilesHandler>(service, skipped, transfers));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceListRecentsHandler>(service, transfers, drives));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceListFileProgressesHandler>(service, drives, transfers));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceListOfflineFoldersHandler>(service, drives, listings));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceListConnectedFoldersHandler>(service, drives, listings));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceOfflineSubscriptionHandler>(service, drives, offline));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceConnectedFoldersHandler>(service, drives, offline));
    dispatcher->registerHandler(
        std::make_shared<DKCommandLineServiceKeyboardShortcutHandler>(service, collaborators.keyboardShortcuts));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceDriveConnectionHandler>(service, drives));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceDriveRemovalHandler>(service, drives));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServicePreferencesUpdatesHandler>(service, preferences));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceBandwidthThrottlingHandler>(service, preferences));
    dispatcher->registerHandler(
        std::make_shared<DKCommandLineServiceConfigureDriveHandler>(service, drives, collaborators.driveConfiguration));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceApplicationVersionHandler>(collaborators.currentVersion));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceHostsHandler>(service, drives, collaborators.hosts));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceDriveAdditionHandler>(service, drives));
    dispatcher->registerHandler(
        std::make_shared<DKCommandLineServiceSyncAvailabilityHandler>(service, collaborators.syncAvailability));
    dispatcher->registerHandler(
        std::make_shared<DKCommandLineServiceNetworkStatusQueryHandler>(collaborators.connectionMonitor));

    if (serverCallbacksDispatcher)
        serverCallbacksDispatcher->setDelegate(service, kPrefix);
    return service;
}
