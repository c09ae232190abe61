/*
 * Builds the command-line service and, on the way, the services and main-window parts that share
 * its objects. The parts move into a short-lived composer, one long setup method wires them in the
 * order they depend on each other, and the results go back as shared pointers. The open-file
 * sources are made before the upload service that later fills them, the offline and upload
 * services before the settings pages that use them, and the command-line service last, once its
 * collaborators are complete.
 */
#include "App/CommandLine/CommandLineServiceComposer.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "App/CommandLine/CommandLineDriveConfigurationAdapter.h"
#include "App/CommandLine/CommandLineHostsAdapter.h"
#include "App/CommandLine/CommandLineKeyboardShortcutsAdapter.h"
#include "App/CommandLine/CommandLinePreferencesAdapter.h"
#include "App/CommandLine/CommandLineSyncAvailabilityAdapter.h"
#include "App/CommandLine/CommandLineUnavailableFolderListings.h"
#include "App/CommandLine/CommandLineUnavailableKeyboardShortcuts.h"
#include "App/CommandLine/CommandLineUnavailableTransfers.h"
#include "App/Drives/AppDrivesCollaborators.h"
#include "App/Drives/CommandLineDrivesAdapter.h"
#include "App/Notifications/UserNotification.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "App/Notifications/UserNotificationOfflinePresenter.h"
#include "App/OpenFile/AppOpenFileSources.h"
#include "App/OpenFile/OpenFileManagerSetup.h"
#include "App/Recents/AppRecentsSources.h"
#include "App/Recents/RecentsCommandLineTransfers.h"
#include "App/RemoteManagement/AppRemoteManagement.h"
#include "App/Search/AppSearchWindowFactory.h"
#include "App/Settings/AppSettingsPages.h"
#include "App/SkippedFiles/MountSkippedFilesFileSystemInteractor.h"
#include "App/StatusBar/AppUserInterface.h"
#include "App/System/OVLaunchHelperSwitcher.h"
#include "App/URLEvents/AppURLEventsAdapters.h"
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/LaunchContext/OVLaunchContext.h"
#include "Common/UserInfo/DKUserPreferences.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/AccountsProvider/DKDrivesProvider.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"
#include "Components/DriveOperationCoordinators/DKDriveConfigurer.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveRemoverFactory.h"
#include "Components/DriveOperationCoordinators/OVMountPoint.h"
#include "Components/DrivesSettings/Adapters/UnsyncedFilesCounterAdapter.h"
#include "Components/DrivesSettings/Adapters/UploadingFilesMigratorAdapter.h"
#include "Components/HotKeys/HotKeysEventManager.h"
#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "Components/Locking/Service/LockingService.h"
#include "Components/Recents/RecentsFilesProvider.h"
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderBuilder.h"
#include "Components/UIKit/Main/MainFlowController.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesDependencies.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Services/AnalyticsService/Analytics.h"
#include "Services/CommandLineService/CommandLineFolderListingsAdapter.h"
#include "Services/CommandLineService/CommandLineOfflineOperationsAdapter.h"
#include "Services/CommandLineService/DKCommandLineServiceFactory.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/DKDesktopSyncSettingsSink.h"
#include "Services/DesktopSync/DKSyncEngineCommandLineSyncAvailability.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/Hosts/DKDriveHosts.h"
#include "Services/OfflineFoldersService/DKCommandLineParamPathProvider.h"
#include "Services/OfflineFoldersService/DKFolderSizeProvider.h"
#include "Services/OfflineFoldersService/DKOfflineFoldersProvider.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Services/OfflineFoldersService/DKOfflineServiceFactory.h"
#include "Services/SyncStatusService/DKDesktopSyncLogFetcher.h"
#include "Services/SyncStatusService/DKScheduledTransfersProvider.h"
#include "Services/SyncStatusService/DKSkippedFilesProvider.h"
#include "Services/SyncStatusService/DKSyncStatusService.h"
#include "Services/SyncStatusService/DKUploadingFilesMigrator.h"
#include "Services/SyncStatusService/IgnoredSkippedPath.h"
#include "Services/SyncStatusService/SyncStatusCommandLineTransfers.h"
#include "Services/SyncStatusService/SyncStatusNotifier.h"
#include "Services/UploadService/DKUploadService.h"
#include "Services/UploadService/DKUploadServiceEvents.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"

CommandLineServiceComposer::Composed CommandLineServiceComposer::compose(Parts parts)
{
    // The composer lives only for this call. What must last is returned by composed() or held by
    // the objects wired together, so a callback that is kept after the setup must capture its own
    // pointers and not `this`.
    CommandLineServiceComposer composer(std::move(parts));
    composer.setupCommandLineService();
    return composer.composed();
}

// The parts are taken over without a check. The setup tests services such as the drives service,
// the connector and the sync engine manager before it builds on them, but it calls the working
// directory directly, so that one must not be null.
CommandLineServiceComposer::CommandLineServiceComposer(Parts parts)
    : m_orvaneDriveServer(std::move(parts.orvaneDriveServer)),
      m_serverCallsDispatcher(std::move(parts.serverCallsDispatcher)),
      m_listenersDispatcher(std::move(parts.listenersDispatcher)),
      m_userPreferences(std::move(parts.userPreferences)),
      m_launchContext(std::move(parts.launchContext)),
      m_standardDefaults(std::move(parts.standardDefaults)),
      m_workingDirectory(std::move(parts.workingDirectory)),
      m_languageSettings(std::move(parts.languageSettings)),
      m_userNotificationCenter(std::move(parts.userNotificationCenter)),
      m_hotKeysEventManager(std::move(parts.hotKeysEventManager)),
      m_backendProvider(std::move(parts.backendProvider)),
      m_desktopSyncManager(std::move(parts.desktopSyncManager)),
      m_drivesService(std::move(parts.drivesService)),
      m_driveHosts(std::move(parts.driveHosts)),
      m_driveConnector(std::move(parts.driveConnector)),
      m_driveRemover(std::move(parts.driveRemover)),
      m_lockingService(std::move(parts.lockingService)),
      m_remoteManagement(std::move(parts.remoteManagement)),
      m_loginSessionsSupervisor(std::move(parts.loginSessionsSupervisor)),
      m_syncStatusNotifier(std::move(parts.syncStatusNotifier)),
      m_onboardingPagesStorage(std::move(parts.onboardingPagesStorage)),
      m_userInterface(std::move(parts.userInterface)),
      m_versionStr(std::move(parts.versionStr))
{
}

CommandLineServiceComposer::Composed CommandLineServiceComposer::composed() const
{
    // The values fill the result by position, so their order must follow the fields of Composed. A
    // service the setup did not build comes back null, for example the upload service when there
    // is no storage folder.
    return {m_commandLineService, m_openFileManager, m_openFileSources, m_offlineService,
            m_syncStatusService, m_uploadService, m_onboardingTipsStorage, m_onboardingTipsCenter};
}

// Runs once for a composer. The bare blocks keep helper variables local; what a later block needs
// is a member or is declared outside the blocks, as drivesProvider and uploadingFilesMigrator are.
void CommandLineServiceComposer::setupCommandLineService()
{
    auto dispatcher = m_serverCallsDispatcher;
    // Filled field by field down to the factory call at the end. An absent service either leaves
    // its field empty (drives, driveConfiguration, offline) or puts an "unavailable" object there
    // (folderListings, transfers, keyboardShortcuts), so a change here must keep to the form the
    // field already has.
    DKCommandLineServiceCollaborators collaborators;
    collaborators.connectionMonitor = ConnectionMonitor::sharedInstance();
    collaborators.listenersDispatcher = m_listenersDispatcher;
    std::shared_ptr<OVPreferencesUpdater> settingsPreferencesUpdater;  // (settings tab) the updater below
    // The login item follows the stored launch-at-login choice from the start on.
    auto loginItem = OVLaunchHelperSwitcher::laucherHelperWithUserPreferences(m_userPreferences);
    loginItem->setupLoginLauncher();
    // One drives provider for the tool's drive commands, the open-file manager and the home tab.
    std::shared_ptr<DKDrivesProvider> drivesProvider;
    {
        // Without a drives service the provider stays null. The open-file setup then receives that
        // null, and the home tab's drive actions further down are left unset.
        if (m_drivesService)
            drivesProvider = DKDrivesProvider::create(m_drivesService, m_listenersDispatcher, DispatchQueue::main());
        // The drive commands need the service, the connector and the remover together; if one is
        // null, the tool gets no drives collaborator. The login supervisor is not part of this
        // test and is passed on as it is.
        if (m_drivesService && m_driveConnector && m_driveRemover)
            collaborators.drives = std::make_shared<CommandLineDrivesAdapter>(
                m_drivesService, drivesProvider,
                m_driveConnector, m_driveRemover, m_loginSessionsSupervisor);
    }
    // A new cloud start path of a stored drive is checked through the drive's own backend.
    auto backends = backendProvider();
    // The validator gets two ways to a backend: one for a drive with a token handed in, one for
    // the drive alone. Both callbacks hold the backend provider by shared pointer, so it stays
    // alive as long as the validator does.
    auto cloudPathValidator = std::make_shared<DKCloudPathValidator>(
        [backends](const Drive& drive, const Token& token) -> std::shared_ptr<OVBackendService> {
            // The token arrives as a reference that is good for this call only, so the backend
            // gets a copy it can share.
            return backends->backendForDrive(drive, std::make_shared<Token>(token));
        },
        [backends](const Drive& drive) -> std::shared_ptr<OVBackendService> { return backends->backendForDrive(drive); });
    // The tool and the settings tab each configure drives through a configurer of their own.
    auto makeDriveConfigurer = [this, cloudPathValidator] {
        // Each call makes a new configurer with a new mount point but the one cloud path validator
        // from above. The lambda captures `this` and is therefore called only during the setup:
        // here for the tool, and near the end for the settings tab.
        DKDriveConfigurer::Collaborators configurerParts;
        configurerParts.drivesService = m_drivesService;
        configurerParts.driveConnector = m_driveConnector;
        configurerParts.mountPoint = std::make_shared<OVMountPoint>();
        configurerParts.cloudPathValidator = cloudPathValidator;
        return DKDriveConfigurer::create(std::move(configurerParts));
    };
    {
        // Both collaborators depend on the same two services. Without them syncAvailability stays
        // empty, and the later step that adds the sync engine to it is skipped as well.
        if (m_drivesService && m_driveConnector) {
            collaborators.driveConfiguration = std::make_shared<CommandLineDriveConfigurationAdapter>(
                makeDriveConfigurer(), m_drivesService, cloudPathValidator);
            collaborators.syncAvailability =
                std::make_shared<CommandLineSyncAvailabilityAdapter>(ConnectionMonitor::sharedInstance(), m_drivesService);
        }
        // The engine gets the changed settings straight from its manager ("update_settings").
        std::shared_ptr<OVSyncEngineSettingsSink> syncEngineSettings;
        // Without a sync engine manager the sink stays null, and the updater is built all the
        // same, so the preferences still work for the tool and the settings tab.
        if (m_desktopSyncManager)
            syncEngineSettings = std::make_shared<DKDesktopSyncSettingsSink>(m_desktopSyncManager);
        // One updater serves the tool, the open-file manager with its sources, and the settings
        // tab, so a preference changed in one place goes through the same object as in the others.
        // It gets the login item made above, the same one the preferences adapter tests.
        auto updater = std::make_shared<OVPreferencesUpdater>(
            std::make_shared<AppServerNotificationPublisher>(m_orvaneDriveServer), syncEngineSettings, m_userPreferences,
            loginItem);
        // The open-file manager takes the Office types over while double-click co-editing is on.
        OpenFileManagerSetup openFileSetup;
        openFileSetup.preferencesUpdater = updater;
        // The co-editing sessions' integrations, uploads and skipped files, handed over as their services start.
        m_openFileSources = AppOpenFileSources::create(m_listenersDispatcher, updater);
        // The integrations object and the skipped-files object each fill two roles of the setup.
        // The uploads and skipped-files objects are handed over before the services behind them
        // exist; setUploadService and setSources connect them further down, which lets the
        // open-file manager be built first.
        openFileSetup.integrationsProvider = m_openFileSources->integrations;
        openFileSetup.uiActionsRequester = m_openFileSources->integrations;
        openFileSetup.uploadsProvider = m_openFileSources->uploads;
        openFileSetup.skippedFilesProvider = m_openFileSources->skippedFiles;
        openFileSetup.skippedFilesManager = m_openFileSources->skippedFiles;
        openFileSetup.drivesProvider = drivesProvider;
        openFileSetup.userNotificationCenter = m_userNotificationCenter;
        // Other users' locks come from the lock-status service (the daemons' reports and the cloud).
        openFileSetup.lockStatusFetcher = m_lockingService;
        openFileSetup.launchContext = m_launchContext;
        // Kept in a member because two users share it: the co-editing tips here and the tips
        // center of the settings tab near the end. Without the standard defaults it stays null and
        // neither of them is made.
        if (m_standardDefaults && !m_onboardingTipsStorage)
            m_onboardingTipsStorage = std::make_shared<UserDefaultsTipsStorage>(m_standardDefaults);
        if (m_onboardingTipsStorage)
            openFileSetup.onboardingTipsStorage = std::make_shared<CoEditingTipsStorage>(m_onboardingTipsStorage);
        openFileSetup.onboardingPagesStorage = m_onboardingPagesStorage;
        // Every field of the setup must be set before this call. The manager is needed right after
        // it, as the preferences adapter decides by this pointer whether the double-click setting
        // can be changed.
        m_openFileManager = openFileSetup.make();
        collaborators.preferences =
            std::make_shared<CommandLinePreferencesAdapter>(updater, m_launchContext, loginItem, m_openFileManager);
        settingsPreferencesUpdater = updater;
    }
    {
        std::shared_ptr<OpenFileManager> openFileManager;
        openFileManager = m_openFileManager;
        // Runs after the manager and its preferences are in place. A null manager is passed over,
        // and the tool then answers the double-click setting with an error.
        if (openFileManager)
            openFileManager->registerApplicationsIfEnabled();
    }
    // The offline service is built here, once, and started with the sync engine (startServices); the
    // tool's offline operations and folder listings go through it.
    {
        std::shared_ptr<DKOfflineService> offlineService;
        {
            // Both the sync engine manager and the drives service are required. If one is null,
            // the offline service stays null for the rest of the setup, which the tool's listings
            // and the settings pages each test for themselves.
            if (!m_offlineService && m_desktopSyncManager && m_drivesService) {
                DKOfflineServiceFactory::Parts parts;
                parts.service.desktopSyncManager = m_desktopSyncManager;
                parts.service.server = m_orvaneDriveServer;
                parts.service.listenersDispatcher = m_listenersDispatcher;
                parts.service.drivesService = m_drivesService;
                // Near the end the setup asks the offline service for its notifications and casts
                // them back to this type to install the folder picker. With another type here the
                // cast gives null and the picker is left out without an error.
                parts.service.notifications = std::make_shared<UserNotificationOfflinePresenter>(m_userNotificationCenter);
                parts.service.fireAnalyticsEvent = [](std::shared_ptr<AnalyticsEvent> event) { Analytics::sharedInstance().fire(event); };
                parts.callsDispatcher = dispatcher;
                parts.connectionMonitor = ConnectionMonitor::sharedInstance();
                parts.backendProvider = backends;
                m_offlineService = DKOfflineServiceFactory::offlineService(std::move(parts));
            }
            offlineService = m_offlineService;
        }
        if (offlineService) {
            // The path lookup holds the service weakly, so the lookup alone does not keep it
            // alive. Once the service has gone, a drive simply has no subscribed paths.
            std::weak_ptr<DKOfflineService> weakService = offlineService;
            auto subscribedPaths = [weakService](const std::string& driveId) {
                auto service = weakService.lock();
                return service ? service->subscribedPathsForDriveID(driveId) : std::vector<SubscribedPath>{};
            };
            // The tool's path arguments are resolved against two sources: the folders already
            // subscribed for the drive, and the same cloud path validator that checks a new start
            // path.
            collaborators.offline = std::make_shared<CommandLineOfflineOperationsAdapter>(
                offlineService, DKCommandLineParamPathProviderFactory::commandLineParamPathProvider(subscribedPaths, cloudPathValidator));
            collaborators.folderListings = std::make_shared<CommandLineFolderListingsAdapter>(
                offlineService, std::make_shared<DKOfflineFoldersProvider>(
                                    offlineService->drivesService(), offlineService,
                                    std::make_shared<DKFolderSizeProvider>(m_workingDirectory->supportFolderDirectory())));
        } else {
            // Only the listings get an object that answers in place of the service;
            // collaborators.offline stays empty in this case.
            collaborators.folderListings = std::make_shared<CommandLineUnavailableFolderListings>();
        }
    }
    // The tool's transfers are unavailable only when the upload service cannot be built (no storage folder);
    // with it, the skipped files, recents and scheduled uploads answer them (below).
    collaborators.transfers = std::make_shared<CommandLineUnavailableTransfers>();
    // (recents) The recents files provider over the drives and the upload service, once that exists: the
    // home tab's list and the tool's recent files. Built once; the event bus and the tool keep it.
    auto wireRecents = [this](const std::shared_ptr<DKUploadService>& uploads,
                              const std::shared_ptr<DKScheduledTransfersProvider>& scheduledTransfers,
                              std::shared_ptr<CommandLineTransfers> transfers) -> std::shared_ptr<CommandLineTransfers> {
        std::shared_ptr<DKDrivesService> drives;
        std::shared_ptr<OVListenersDispatcher> bus;
        drives = m_drivesService;
        bus = m_listenersDispatcher;
        auto sources = std::make_shared<AppRecentsSources>(drives, uploads);
        // The braces fill the provider's collaborators by position, so a field added there shifts
        // the values here. The sources object goes in twice, directly and inside the recently
        // uploaded files provider, whose duration is seven days: 7 x 24 x 3600 = 604800 seconds.
        auto recents = RecentsFilesProvider::create(
            {sources, std::make_shared<RecentlyUploadedFilesProvider>(sources, std::chrono::seconds(604800)), scheduledTransfers,
             RecentlyAccessedFilesProvider::create(backendProvider(), std::chrono::seconds(30), ConnectionMonitor::sharedInstance()),
             bus, 20, std::nullopt,
             {OVEventType::of<DKUploadServiceDidUpdateRecentlyUploadedEvent>(),
              OVEventType::of<DKUploadServiceDidUpdateScheduledUploadsEvent>(),
              OVEventType::of<DKOfflineServiceSyncOperationStatusEvent>(), OVEventType::of<DKOfflineServicePendingUploadsEvent>()}});
        if (m_userInterface)
            m_userInterface->setRecentsProvider(recents);
        // The given transfers are wrapped, not replaced: the new object holds them together with
        // the recents provider, the same one the home tab has just received.
        return std::make_shared<RecentsCommandLineTransfers>(std::move(transfers), recents);
    };
    // Moves waiting uploads to the desktop: for the skipped-files screen and before a drive's removal.
    std::shared_ptr<DKUploadingFilesMigrator> uploadingFilesMigrator;
    {
        // The tool's sync switch reaches the sync engine as well.
        std::shared_ptr<DKDesktopSyncManager> syncEngine;
        std::shared_ptr<DKDrivesService> drivesForUploads;
        std::shared_ptr<AppOpenFileSources> openFileSources;
        DKUploadService::Collaborators uploadParts;
        syncEngine = m_desktopSyncManager;
        drivesForUploads = m_drivesService;
        uploadParts.server = m_orvaneDriveServer;
        uploadParts.listenersDispatcher = m_listenersDispatcher;
        openFileSources = m_openFileSources;
        // Wraps the availability made earlier, which only knows the connection monitor and the
        // drives service. The old object is passed in before the field is overwritten, so this
        // must run after the first assignment and only once; a second run would put the engine in
        // the chain twice.
        if (collaborators.syncAvailability && syncEngine)
            collaborators.syncAvailability =
                std::make_shared<DKSyncEngineCommandLineSyncAvailability>(collaborators.syncAvailability, syncEngine);
        // (upload) The upload service takes the daemons' reports ("upload" calls) before any drive mounts;
        // the tool's transfers read it and the sync engine.
        auto storage = m_workingDirectory->privateSettingsFolderDirectory("Storage");
        // Everything in this block hangs on three things: the drives service, the dispatcher and a
        // storage folder. If one is absent there is no upload service, sync status, skipped-files
        // provider, recents provider or migrator, and the tool keeps the unavailable transfers.
        if (drivesForUploads && dispatcher && storage) {
            uploadParts.dataStorage = DKDataStorage::storageWithStoragePath(
                std::filesystem::path(*storage) / DKUploadService::kStoreFileName, DKUploadService::storageClasses());
            // The parts are moved in, so the server, the event bus and the store had to be set
            // before. The service is started before it is registered with the dispatcher below, so
            // an incoming call meets a started service. The setup goes on whatever start returns.
            auto uploadService = DKUploadService::create(std::move(uploadParts));
            (void)uploadService->start();
            m_uploadService = uploadService;
            // The open-file manager has held this uploads object since its setup and gets its real
            // service only now. The skipped-files object is connected the same way once the sync
            // status service exists.
            if (openFileSources)
                openFileSources->uploads->setUploadService(uploadService);
            dispatcher->setDelegate(uploadService, DKUploadService::kPrefix);
            // (sync status) The summary of what has not reached the cloud, over the upload service and the
            // sync engine's lists; its notifier is made first and lives as long as the application.
            {
                DKSyncStatusService::Collaborators statusParts;
                statusParts.desktopSyncManager = syncEngine;
                // Without a sync engine both the manager and the log fetcher are null, and the
                // status service is created with the upload service as its remaining source.
                statusParts.desktopSyncLogFetcher = syncEngine ? DKDesktopSyncLogFetcher::create(syncEngine) : nullptr;
                // A store object of its own in the same folder as the upload store, opened under
                // the status service's file name and with an empty set of archive classes.
                statusParts.dataStorage = DKDataStorage::storageWithStoragePath(
                    std::filesystem::path(*storage) / DKSyncStatusService::kStoreFileName, KeyedArchiveClasses{});
                statusParts.uploadService = uploadService;
                statusParts.connectionMonitor = ConnectionMonitor::sharedInstance();
                // The lambda captures nothing and looks up the shared analytics object when an
                // event fires, so the status service holds no reference to it.
                statusParts.fireFileSkippedEvent = [](std::shared_ptr<FileSkippedAnalyticsEvent> event) {
                    Analytics::sharedInstance().fireFileSkippedEvent(std::move(event));
                };
                statusParts.server = m_orvaneDriveServer;
                statusParts.listenersDispatcher = m_listenersDispatcher;
                statusParts.syncStatusNotifier = m_syncStatusNotifier;
                auto statusService = DKSyncStatusService::create(std::move(statusParts));
                m_syncStatusService = std::move(statusService);
            }
            std::shared_ptr<DKSyncStatusService> statusService;
            std::shared_ptr<OVListenersDispatcher> statusBus;
            // The pointer created in the block above was moved into the member and its variable
            // has ended; this copy of the member is what the parts below share.
            statusService = m_syncStatusService;
            statusBus = m_listenersDispatcher;
            // (skipped files) One provider of the skipped files of every drive by their statuses, for the
            // skipped-files screen, the open-file checks and the tool; marks and retries go to the
            // sync-status service, moves to the desktop to the uploading-files migrator (also before a
            // drive's removal and when a drive's start folder changes).
            auto skippedFilesProvider = DKSkippedFilesProvider::create(statusService, drivesForUploads, statusBus);
            if (openFileSources)
                openFileSources->skippedFiles->setSources(skippedFilesProvider, statusService);
            {
                // The migrator works across three services: uploads that still wait, their sync
                // status and the drives they belong to. It must therefore be made after the first
                // two, and before the transfers and the skipped-files screen that take it.
                DKUploadingFilesMigrator::Collaborators migratorParts;
                migratorParts.uploadService = uploadService;
                migratorParts.syncStatusService = statusService;
                migratorParts.drivesService = drivesForUploads;
                migratorParts.workingDirectory = m_workingDirectory;
                migratorParts.listenersDispatcher = statusBus;
                migratorParts.notifyUnsyncedContentMoved = [](std::size_t folders) {
                    UserNotificationCenter::sharedInstance()->scheduleNotification(UserNotification::unsyncedContentMoved(folders));
                };
                migratorParts.migrationPath = IgnoredSkippedPath::path();
                // Assigned to the variable declared outside this block because the settings pages
                // take it as well. It stays null when the upload service was not built.
                uploadingFilesMigrator = DKUploadingFilesMigrator::create(std::move(migratorParts));
            }
            // The transfers: the mounted drives' scheduled uploads and the sync engine's offline transfers.
            auto scheduledTransfers = DKScheduledTransfersProvider::create(uploadService, statusBus);
            // Takes the place of the unavailable transfers set before. The values are given by
            // position, and two of them can be null: the sync engine, and with it the log fetcher,
            // which is a separate one from the fetcher the status service received.
            collaborators.transfers = std::make_shared<SyncStatusCommandLineTransfers>(SyncStatusCommandLineTransfers::Collaborators{
                uploadService, syncEngine, drivesForUploads, statusService, skippedFilesProvider, uploadingFilesMigrator,
                scheduledTransfers, syncEngine ? DKDesktopSyncLogFetcher::create(syncEngine) : nullptr});
            // Placed here because the screen needs the provider, the status service and the
            // migrator at once. Without the upload service the user interface is not given these
            // dependencies at all.
            if (m_userInterface) {
                auto skipped = std::make_shared<SkippedFilesDependencies>();
                skipped->skippedFilesProvider = skippedFilesProvider;
                skipped->skippedFilesManager = statusService;
                skipped->uploadingFilesMigrator = uploadingFilesMigrator;
                skipped->fileSystemInteractor = std::make_shared<MountSkippedFilesFileSystemInteractor>(drivesForUploads);
                m_userInterface->setSkippedFilesDependencies(std::move(skipped));
            }
            // The tool's transfers are now built in layers: the sync-status transfers inside, the
            // recents around them. The argument is read before the field is assigned. The same
            // call gives the home tab its recents, so without an upload service it gets none from
            // here.
            collaborators.transfers = wireRecents(uploadService, scheduledTransfers, collaborators.transfers);
        }
    }
    {
        // The adapter calls its manager without a test, so it must not be made around null; the
        // unavailable object answers the shortcut commands instead.
        if (m_hotKeysEventManager)
            collaborators.keyboardShortcuts = std::make_shared<CommandLineKeyboardShortcutsAdapter>(m_hotKeysEventManager);
        else
            collaborators.keyboardShortcuts = std::make_shared<CommandLineUnavailableKeyboardShortcuts>();
    }
    {
        // A null host list needs no test here. The adapter keeps it weakly and its lock then
        // yields nothing, so it answers with no discovered hosts and refuses a switch.
        collaborators.hosts = std::make_shared<CommandLineHostsAdapter>(m_driveHosts);
    }
    // The version is copied into the callback, which can be called long after the composer has
    // gone.
    collaborators.currentVersion = [version = m_versionStr] { return version; };
    // The folder is asked for again because the earlier result belonged to the upload block.
    // Without a folder the pending commands file stays unset, while the service is still built.
    if (auto storage = m_workingDirectory->privateSettingsFolderDirectory("Storage"))
        collaborators.pendingCommandsFile = std::filesystem::path(*storage) / DKCommandLineService::kPendingCommandsFileName;
    // (settings tab, search) The main window's settings tab and search window over the services built so far.
    if (m_userInterface) {
        // Both sets of parts are collected first and moved into their factories later. What is not
        // set stays null or an empty function, which is how the pages learn that a feature has
        // nothing behind it.
        AppSettingsPages::Parts settingsParts;
        AppSearchWindowFactory::Parts searchParts;
        {
            settingsParts.drivesService = m_drivesService;
            settingsParts.driveConnector = m_driveConnector;
            settingsParts.driveRemover = m_driveRemover;
            // An adapter is made only around an existing object. Made around null it would look to
            // the pages like a working migrator; the counter below follows the same rule.
            if (uploadingFilesMigrator)
                settingsParts.uploadingFilesMigrator = std::make_shared<UploadingFilesMigratorAdapter>(uploadingFilesMigrator);
            if (m_syncStatusService)
                settingsParts.unsyncedFilesCounter = std::make_shared<UnsyncedFilesCounterAdapter>(m_syncStatusService);
            if (m_drivesService && m_driveConnector)
                settingsParts.driveConfigurer = makeDriveConfigurer();
            settingsParts.offlineService = m_offlineService;
            settingsParts.driveHosts = m_driveHosts;
            // The pages get a folders provider and a size provider of their own, separate from the
            // tool's, but over the same offline service and the same support folder.
            if (m_offlineService && m_drivesService)
                settingsParts.offlineFolders = std::make_shared<DKOfflineFoldersProvider>(
                    m_drivesService, m_offlineService, std::make_shared<DKFolderSizeProvider>(m_workingDirectory->supportFolderDirectory()));
            settingsParts.listenersDispatcher = m_listenersDispatcher;
            settingsParts.systemAlerts = m_userInterface->alertDisplay();
            // The pages keep the three login callbacks below, which must not keep the supervisor
            // alive. Each one locks the pointer when it is called and does nothing if the
            // supervisor has ended, or if there was none from the start.
            std::weak_ptr<LoginSessionsSupervisor> supervisor = m_loginSessionsSupervisor;
            settingsParts.startNewDriveLogin = [supervisor] {
                if (auto sessions = supervisor.lock())
                    sessions->startNewDriveLoginSession();
            };
            settingsParts.startPendingDriveLogin = [supervisor](const PendingDrive& pendingDrive) {
                if (auto sessions = supervisor.lock())
                    sessions->startPendingDriveLoginSession(pendingDrive);
            };
            settingsParts.closeLoginSession = [supervisor](const std::string& driveID) {
                if (auto sessions = supervisor.lock())
                    sessions->closeSession(driveID);
            };
            // This callback holds the integrations object by shared pointer and needs no lock.
            // Without that object the function stays empty, so the pages can tell that no
            // integrations can be asked for.
            if (m_openFileSources && m_openFileSources->integrations)
                settingsParts.collaborationIntegrations = [integrations = m_openFileSources->integrations](const Drive& drive) {
                    return integrations->definedIntegrationsForDrive(drive);
                };
            searchParts.drivesService = m_drivesService;
            searchParts.listenersDispatcher = m_listenersDispatcher;
            searchParts.driveConnector = m_driveConnector;
            // The temporary mount point is used only to ask for the mount directory; the search
            // keeps the path as text, as it was at this moment.
            searchParts.mountDirectory = OVMountPoint().mountDirectory().string();
        }
        // One object fills both roles, so the log level and the other preferences change through
        // the updater the tool uses too.
        settingsParts.preferencesUpdater = settingsPreferencesUpdater;
        settingsParts.logLevelUpdater = settingsPreferencesUpdater;
        settingsParts.languageSettings = m_languageSettings;
        // The provider for the logs is built from settingsParts.drivesService, so this must follow
        // the assignment above and come before the parts are moved away.
        settingsParts.supportLogProvider = std::make_shared<OVSupportLogsProviderBuilder>(
            backends, std::make_shared<AppURLEventsDrivesProvider>(settingsParts.drivesService), m_versionStr, BuildInfo::osVersion())
                                               ->buildForContactSupport();
        settingsParts.connectionMonitor = ConnectionMonitor::sharedInstance();
        settingsParts.urlOpener = OVURLOpener::defaultOpener();
        // The pages go to the user interface further down. Holding the interface weakly in their
        // callback keeps the two from keeping each other alive.
        std::weak_ptr<AppUserInterface> weakInterface = m_userInterface;
        settingsParts.closeRootUIContainer = [weakInterface] {
            if (auto ui = weakInterface.lock())
                ui->closeMainUserInterface();
        };
        settingsParts.uiTestsMode = m_launchContext && m_launchContext->testModeEnabled();
        // Read before settingsParts is moved into create below, after which its offline service
        // pointer would be empty. Without an offline service there is no presenter to equip, and
        // the cast further down gives null.
        auto offlineNotifications = settingsParts.offlineService ? settingsParts.offlineService->notifications() : nullptr;
        // Uses the tips storage made during the open-file setup. Without that storage, or without
        // a user interface, the center stays null both for the pages and in the composed result.
        if (m_onboardingTipsStorage && !m_onboardingTipsCenter)
            m_onboardingTipsCenter = OnboardingTipsCenter::create(m_onboardingTipsStorage, std::make_shared<QtOnboardingTipPresenter>());
        settingsParts.onboardingTipsCenter = m_onboardingTipsCenter;
        auto settingsPages = AppSettingsPages::create(std::move(settingsParts));
        std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> configurations;
        if (m_remoteManagement)
            configurations = m_remoteManagement->notifier();
        // Called without remote management too, with a null notifier, so observeCloudConfiguration
        // has to accept null.
        settingsPages->observeCloudConfiguration(configurations);
        // The file manager's connect action asks where in the cloud the folder goes: the pages' picker.
        if (auto presenter = std::dynamic_pointer_cast<UserNotificationOfflinePresenter>(offlineNotifications))
            presenter->setFolderPicker([weakPages = std::weak_ptr<AppSettingsPages>(settingsPages)](
                                           const std::string& message, const std::string& prompt, auto picked) {
                // The presenter belongs to the offline service, and the pages were given that
                // service. A strong pointer to the pages here would close the circle, so it is
                // weak, and a request that comes after the pages have gone opens no picker.
                if (auto pages = weakPages.lock())
                    pages->showConnectedFolderPicker(message, prompt, [picked](std::shared_ptr<const Drive> drive, std::string folder) {
                        // Without a drive there is no drive id to pass on, so `picked` is not
                        // called at all.
                        if (drive)
                            picked(drive->driveID(), folder);
                    });
            });
        // The pages are moved to the interface, so settingsPages must not be used after this line.
        // The picker's weak pointer stays good for as long as the pages are kept.
        m_userInterface->setSettingsPages(std::move(settingsPages));
        // The home tab's drive placeholders: a new drive's sign-in, and connecting a configured drive.
        {
            // Each action is set only when the service behind it exists: the sign-in needs the
            // supervisor, the list needs the drives provider, and connecting needs both that
            // provider and the connector.
            AppUserInterface::HomeDriveActions driveActions;
            if (auto supervisor = m_loginSessionsSupervisor) {
                std::weak_ptr<LoginSessionsSupervisor> weakSupervisor = supervisor;
                driveActions.startNewDriveLogin = [weakSupervisor] {
                    if (auto sessions = weakSupervisor.lock())
                        sessions->startNewDriveLoginSession();
                };
            }
            if (auto drives = drivesProvider) {
                driveActions.configuredDrives = [drives] {
                    auto configured = drives->configuredDrives();
                    // A vector of pointers to Drive does not convert to one of pointers to const
                    // Drive, so the elements are copied over. The list is stored first so that
                    // both iterators come from the same vector.
                    return std::vector<std::shared_ptr<const Drive>>(configured.begin(), configured.end());
                };
                if (auto connector = m_driveConnector)
                    driveActions.connectDrive = [drives, weakConnector = std::weak_ptr<DKDriveConnector>(connector)](
                                                    const std::shared_ptr<const Drive>& drive) {
                        auto connector = weakConnector.lock();
                        // The home tab passes a const drive, which the connector cannot change, so
                        // the matching object is looked up by drive id. The return in the loop
                        // stops at the first match; if no configured drive has that id, for
                        // example because it was removed meanwhile, nothing is connected.
                        if (!connector || !drive)
                            return;
                        // The service's own drive object, which the connection changes.
                        for (const auto& configured : drives->configuredDrives())
                            if (configured->driveID() == drive->driveID())
                                return connector->connect(configured, [](bool, std::shared_ptr<Drive>, std::optional<Error>) {});
                    };
            }
            m_userInterface->setHomeDriveActions(std::move(driveActions));
        }
        // The search uses the same backend provider as the cloud path check. These last three
        // parts must be set before the factory takes searchParts over by move.
        searchParts.backendProvider = backends;
        searchParts.connectionMonitor = ConnectionMonitor::sharedInstance();
        searchParts.thumbnailProvider = m_userInterface->thumbnailProvider();
        m_userInterface->setSearchWindowFactory(AppSearchWindowFactory::make(std::move(searchParts)));
    }
    // Comes last because the blocks above fill and partly replace the collaborators: transfers and
    // syncAvailability can each be wrapped after their first assignment, and the service has to
    // receive the outermost objects.
    auto service = DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(dispatcher, collaborators);
    m_commandLineService = std::move(service);
}
