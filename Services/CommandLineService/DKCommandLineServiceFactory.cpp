#include "Services/CommandLineService/DKCommandLineServiceFactory.h"

#include "Common/Constants/OVCliCommand.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceApplicationVersionHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceConnectedFoldersHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveAdditionHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveConnectionHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveRemovalHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceListDrivesHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceNetworkStatusQueryHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceOfflineSubscriptionHandler.h"
#include "Services/CommandLineService/Handlers/DKCommandLineServiceUnavailableHandler.h"

namespace {

std::shared_ptr<DKNamedEventsSyncHandlersProtocol> unavailable(std::vector<std::string> names, std::string reason)
{
    return std::make_shared<DKCommandLineServiceUnavailableHandler>(std::move(names), std::move(reason));
}

}  // namespace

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
    const auto& drives = collaborators.drives;
    const auto& offline = collaborators.offline;
    using C = OVCliCommand;

    // The order in which the handlers are asked. Stand-ins mark the collaborators still to be wired.
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceListDrivesHandler>(service, drives));
    dispatcher->registerHandler(unavailable({C::listSkippedFiles, C::retrySkippedFiles, C::ignoreSkippedFiles,
                                             C::listRecentlyUploaded, C::listFileProgresses},
                                            "Skipped files and uploads are not available"));
    dispatcher->registerHandler(unavailable({C::listOfflineFolders, C::listConnectedFolders},
                                            "Offline folders are not available"));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceOfflineSubscriptionHandler>(service, drives, offline));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceConnectedFoldersHandler>(service, drives, offline));
    dispatcher->registerHandler(unavailable({C::listKeyboardShortcuts, C::resetKeyboardShortcuts,
                                             C::disableKeyboardShortcut, C::setKeyboardShortcut},
                                            "Keyboard shortcuts are not available"));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceDriveConnectionHandler>(service, drives));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceDriveRemovalHandler>(service, drives));
    dispatcher->registerHandler(unavailable({C::setLogsMode, C::showLogsMode, C::setProxy, C::enableProxy, C::showProxy,
                                             C::showAutoLaunchMode, C::setAutoLaunchMode, C::showDemoMode,
                                             C::setDemoMode, C::setCURLLogs, C::showCURLLogs,
                                             C::toggleDoubleClickCollaboration, C::showDoubleClickCollaboration,
                                             C::setMaxBandwidth, C::showMaxBandwidth},
                                            "Preferences are not available"));
    dispatcher->registerHandler(unavailable({C::configureDrive}, "Drive configuration is not available"));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceApplicationVersionHandler>(collaborators.currentVersion));
    dispatcher->registerHandler(unavailable({C::listHosts, C::connectHost}, "Hosts are not available"));
    dispatcher->registerHandler(std::make_shared<DKCommandLineServiceDriveAdditionHandler>(service, drives));
    dispatcher->registerHandler(unavailable({C::disableSync, C::showSyncState}, "Sync settings are not available"));
    dispatcher->registerHandler(
        std::make_shared<DKCommandLineServiceNetworkStatusQueryHandler>(collaborators.connectionMonitor));

    if (serverCallbacksDispatcher)
        serverCallbacksDispatcher->setDelegate(service, kPrefix);
    return service;
}
