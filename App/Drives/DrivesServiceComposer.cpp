/*
 * Turns the launch's parts into a connected drives service and its drive hosts. The storage folder
 * and the database come first, because a failure there ends the composition before any handler is
 * registered. The collaborators are then filled in and moved into the service, and the hosts are
 * built on top of that service. The sync-engine adapter, the device tracking and the listeners
 * dispatcher are shared objects that more than one of the built parts receives. The binding to the
 * IPC prefix comes last, when both sets of handlers are in place.
 */
#include "App/Drives/DrivesServiceComposer.h"

#include <filesystem>

#include "App/Drives/AppDrivesCollaborators.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Components/SettingsStorage/OVUserDefaults.h"
#include "Components/SimpleDataCipher/OVSimpleDataCipher.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Services/DesktopSync/DKDesktopSyncDrivesAdapter.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DrivesService/DKDriveSettingsDB.h"
#include "Services/DrivesService/DKDriveSettingsStorage.h"
#include "Services/DrivesService/DKDriveShortcutsManager.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DeviceTracking/DKDeviceTrackingAgent.h"
#include "Services/DrivesService/DrivesServiceHandlers.h"
#include "Services/DrivesService/Hosts/DKDriveHosts.h"
#include "Services/DrivesService/Hosts/DKDriveHostsHandlers.h"
#include "Services/SyncStatusService/IgnoredSkippedPath.h"

std::optional<DrivesServiceComposer::Composed> DrivesServiceComposer::compose(const Parts& parts)
{
    auto logger = Logger::sharedLogger();
    auto storageFolder = parts.workingDirectory->privateSettingsFolderDirectory("Storage");
    if (!storageFolder) {
        logger->error("Could not open drive database", {{"error", "no private storage folder"}});
        return std::nullopt;
    }
    auto database = std::make_shared<DKDriveSettingsDB>(*storageFolder, kDriveDatabaseName, parts.dataCipher,
                                                        parts.dataCipherKeyText);
    // Must succeed before the settings storage below is given the database; on failure the caller
    // gets none and nothing has been bound to the server.
    if (auto opened = database->openDatabase(); !opened) {
        logger->error("Could not open drive database", {{"error", opened.error().description()}});
        return std::nullopt;
    }
    DKDrivesService::Collaborators service;
    service.server = parts.orvaneDriveServer;
    // Kept apart from the service's collaborator because its two users differ: without a
    // sync-engine manager the service gets an AppNoSyncEngineManager, while the device tracking
    // gets this null pointer.
    std::shared_ptr<DKDesktopSyncDrivesAdapter> syncEngine;
    if (parts.desktopSyncManager)
        syncEngine = std::make_shared<DKDesktopSyncDrivesAdapter>(parts.desktopSyncManager);
    if (syncEngine)
        service.desktopSyncManager = syncEngine;
    else
        service.desktopSyncManager = std::make_shared<AppNoSyncEngineManager>();
    service.driveSettingsStorage = std::make_shared<DKDriveSettingsStorage>(database);
    service.pendingDrivesFile = std::filesystem::path(*storageFolder) / kPendingDrivesFileName;
    service.listenersDispatcher = parts.listenersDispatcher;
    // The engine keeps each drive's unsynced content below the cancelled-uploads folder.
    service.unsyncedContentLocation = IgnoredSkippedPath::path();
    DKDeviceTrackingAgent::Collaborators tracking;
    tracking.backendProvider = parts.backendProvider;
    tracking.connectionMonitor = ConnectionMonitor::sharedInstance();
    tracking.clientVersion = parts.clientVersion;
    // The engine's "stats" go through its manager; until the engine runs, no metrics are sent.
    tracking.desktopSyncManager = syncEngine;
    auto deviceTracking = DKDeviceTrackingAgent::agentWithBackendProvider(std::move(tracking));
    service.deviceTracking = deviceTracking;
    std::shared_ptr<OVUserDefaults> favouriteItemsIds = OVFavouriteItemsIds::userDefaults();
    // The ids of shortcuts made by earlier versions, so that their unmount still takes them away (only
    // where an earlier version left its suite's file: a start does not make one to find it empty).
    std::error_code noFile;
    const auto earlierFile =
        UserDefaults::defaultFolder() / (std::string(OVFavouriteItemsIds::kEarlierSuiteName) + ".plist");
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // unreadable folder counts as having no earlier file.
    if (std::filesystem::exists(earlierFile, noFile))
        if (auto earlier = UserDefaults::create(OVFavouriteItemsIds::kEarlierSuiteName))
            OVFavouriteItemsIds::moveIdsFromSuite(**earlier, *favouriteItemsIds);
    // Built after the move above, so the manager is handed a store that already holds the earlier
    // ids.
    service.shortcutsManager =
        std::make_shared<DKDriveShortcutsManager>(OVMountPoint().mountDirectory().string(), favouriteItemsIds);
    // The collaborators are moved from here and must not be read again; deviceTracking has its own
    // variable because the hosts below need it too.
    auto drivesService = DKDrivesService::create(std::move(service));
    registerDrivesServiceHandlers(drivesService, std::make_shared<AppBroadcastPreferences>(parts.userPreferences));
    auto hosts = std::make_shared<DKDriveHosts>(DKDriveHosts::Collaborators{
        drivesService, parts.orvaneDriveServer, {}, parts.listenersDispatcher, deviceTracking,
        ConnectionMonitor::sharedInstance(), DispatchQueue::main()});
    // The hosts' handlers go on the service's own dispatcher, so both sets answer under the one
    // prefix bound below.
    registerDriveHostsHandlers(hosts, drivesService->remoteCallsDispatcher());
    // Bound after both registrations, so that a call arriving at once finds its handler.
    if (parts.serverCallsDispatcher)
        parts.serverCallsDispatcher->setDelegate(drivesService, kPrefix);
    return Composed{std::move(drivesService), std::move(hosts)};
}
