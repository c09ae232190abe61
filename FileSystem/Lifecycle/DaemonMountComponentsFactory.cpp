#include "FileSystem/Lifecycle/DaemonMountComponentsFactory.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Database/OrvaneDriveDb.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/LoggingPaths.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "Components/Alerts/PresentationHandler.h"
#include "FileSystem/Diagnostics/Analytics/LocalReadEventsGate.h"
#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"
#include "FileSystem/Diagnostics/Analytics/OVLogItemsManager.h"
#include "Common/UserInfo/HttpHeader.h"
#include "FileSystem/Diagnostics/Alerts/DKLockingNotificationSender.h"
#include "FileSystem/Diagnostics/Alerts/DaemonAlertMessages.h"
#include "FileSystem/Diagnostics/Profiling/DaemonProfiling.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Cache/ListingChangesDelegate.h"
#include "FileSystem/ReadPath/Cache/DKLocalCacheFolderManager.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuseUnwantedItemValidator.h"
#include "Common/FileManager/DKFileManager.h"
#include "Common/FileManager/PathPredicates.h"
#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfers.h"
#include "FileSystem/Volume/DesktopSync/DesktopSyncFileSystemFactory.h"
#include "FileSystem/Volume/Deletes/DKOrvaneDeleteManager.h"
#include "FileSystem/ReadPath/Download/DKDownloadGatewayFactory.h"
#include "FileSystem/Events/DaemonCloudEvents.h"
#include "FileSystem/Lifecycle/DKApplicationProvider.h"
#include "FileSystem/Lifecycle/DKCloudConfigurationUpdatedEvent.h"
#include "FileSystem/Lifecycle/DKOfflineServiceExclusionChangedEvent.h"
#include "FileSystem/Lifecycle/DKOfflineServiceSubscribedPathsUpdatedEvent.h"
#include "FileSystem/Lifecycle/OrvaneFileSystemItemDeleteEvent.h"
#include "FileSystem/ReadPath/Manager/OrvaneFSManager.h"
#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "FileSystem/Metadata/FileMetadataStorageBuilder.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"
#include "FileSystem/Volume/OrvaneFuse/DKCloudVFS.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePermissionQueries.h"
#include "FileSystem/Metadata/Providers/CFSWebAPI.h"
#include "FileSystem/Metadata/Providers/OrvaneWebAPI.h"
#include "FileSystem/Metadata/Providers/DKAttributesDataProviderFactory.h"
#include "FileSystem/Metadata/Providers/DKListingDataProviderFactory.h"
#include "FileSystem/Metadata/Providers/DKPermissionDataProviderFactory.h"
#include "FileSystem/Metadata/Providers/ListingLockState.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Transfers/DKOpenFileStrategyDispatcherFactory.h"
#include "FileSystem/Transfers/DKThumbnailsLoaderFactory.h"
#include "FileSystem/Transfers/OVFileLockRequester.h"
#include "Platform/Network/URLParts.h"
#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/FUSE/GMUserFileSystem.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {

// The folder of the sample files whose attributes answer for files not downloaded yet, in the drive's
// database folder.
constexpr const char* kSampleAttributeFilesFolder = "Samples";

// The cloud file system is made after the read path and the engines that call back into it: they reach
// it through this link, which answers nothing once it is gone.
class FuseLink {
public:
    void set(const std::shared_ptr<OrvaneFuse>& fuse)
    {
        MutexLock lock(m_mutex);
        m_fuse = fuse;
    }
    std::shared_ptr<OrvaneFuse> get() const
    {
        MutexLock lock(m_mutex);
        return m_fuse.lock();
    }

private:
    mutable Mutex m_mutex;
    std::weak_ptr<OrvaneFuse> m_fuse GUARDED_BY(m_mutex);
};

// The locking engine, for the engines made before it: set once the transfers made it, none before.
class LockingGatewayLink {
public:
    void set(const std::shared_ptr<OVLockingGateway>& gateway)
    {
        MutexLock lock(m_mutex);
        m_gateway = gateway;
    }
    std::shared_ptr<OVLockingGateway> get() const
    {
        MutexLock lock(m_mutex);
        return m_gateway.lock();
    }

private:
    mutable Mutex m_mutex;
    std::weak_ptr<OVLockingGateway> m_gateway GUARDED_BY(m_mutex);
};

// The mounted volume, through which the cloud file system drops what the kernel caches of a file whose
// newer version an open found: set at mount, cleared before the volume goes (clearing waits for a drop
// in progress). Nothing is dropped while no volume is mounted.
class VolumeLink {
public:
    explicit VolumeLink(std::string cloudStartPath) : m_cloudStartPath(std::move(cloudStartPath)) {}
    void set(GMUserFileSystem* volume)
    {
        MutexLock lock(m_mutex);
        m_volume = volume;
        while (m_dropsInProgress != 0)
            m_dropsEnded.wait(lock);
    }
    void dropKernelCache(const std::string& cloudPath)
    {
        GMUserFileSystem* volume = nullptr;
        {
            MutexLock lock(m_mutex);
            if (!m_volume)
                return;
            volume = m_volume;
            ++m_dropsInProgress;
        }
        const std::string volumePath = m_cloudStartPath.empty() || m_cloudStartPath == "/"
                                           ? cloudPath
                                           : pathByReplacingPrefixPath(cloudPath, m_cloudStartPath, "/");
        auto dropped = volume->invalidateItemAtPath(volumePath);
        {
            MutexLock lock(m_mutex);
            --m_dropsInProgress;
        }
        m_dropsEnded.notify_all();
        if (!dropped)
            Logger::sharedLogger()->warning("Dropping the kernel's cache of a file failed",
                                            {{"path", cloudPath}, {"error", dropped.error().message}});
    }

private:
    const std::string m_cloudStartPath;
    Mutex m_mutex;
    std::condition_variable_any m_dropsEnded;
    GMUserFileSystem* m_volume GUARDED_BY(m_mutex) = nullptr;
    int m_dropsInProgress GUARDED_BY(m_mutex) = 0;
};

// What the batched deletes need of the daemon. Folders are redrawn through the drive's Finder updater;
// refusals are logged and shown through the daemon's presentation handler. A deleted file's pending
// upload is dropped; an item the cloud deleted leaves the metadata storage and its folder's cached listing.
class DeleteManagerDelegate final : public DKOrvaneDeleteManagerDelegate {
public:
    // `metadataDb` and `listing` outlive the delegate.
    DeleteManagerDelegate(std::shared_ptr<OrvaneFuseUploading> uploading, std::shared_ptr<OrvaneDriveClient> client,
                          std::string driveUUID, std::shared_ptr<FinderUpdater> finderUpdater,
                          std::shared_ptr<PresentationHandler> alerts, MetadataStorage& metadataDb,
                          DKListingDataProvider& listing)
        : m_uploading(std::move(uploading)),
          m_client(std::move(client)),
          m_driveUUID(std::move(driveUUID)),
          m_finderUpdater(std::move(finderUpdater)),
          m_alerts(std::move(alerts)),
          m_metadataDb(metadataDb),
          m_listing(listing)
    {
    }
    void itemDeletedInCloud(const FileSystemItem& item) override
    {
        (void)m_metadataDb.deleteItemAtPath(item.path(), MetadataUsageContext::deleting);
        m_listing.clearCacheForPath(CloudPath::parent(item.path()));
    }
    void updateFinderAtPath(const std::string& path) override
    {
        if (m_finderUpdater)
            m_finderUpdater->updateFinderAtPath(path);
    }
    void presentUnableToDeleteFolder(const std::string& path, const std::string& description) override
    {
        Logger::sharedLogger()->error("[delete] Unable to delete folder", {{"path", path}, {"description", description}});
        m_alerts->runWithMessageProvider(OVAlertsFactory().deleteManagerAlertUnableToDeleteItemAtPath(path, description));
    }
    void presentUnableToDeleteFile(const std::string& path, const std::string& description) override
    {
        Logger::sharedLogger()->error("[delete] Unable to delete file", {{"path", path}, {"description", description}});
        m_alerts->runWithMessageProvider(OVAlertsFactory().deleteManagerAlertUnableToDeleteItemAtPath(path, description));
    }
    void presentUnableToDeleteFolders(int folders, int files) override
    {
        Logger::sharedLogger()->error("[delete] Unable to delete", {{"folders", folders}, {"files", files}});
        m_alerts->runWithMessageProvider(OVAlertsFactory().deleteManagerAlertUnableToDeleteFolders(folders, files));
    }
    void removeUploadWithPath(const std::string& path) override
    {
        if (m_uploading)
            m_uploading->removeUploadWithPath(path);
    }
    void triggerSync(std::function<void(std::optional<Error>)> completion) override
    {
        if (!m_client) {
            completion(std::nullopt);
            return;
        }
        m_client->callMethod(
            "drives_trigger_sync", nlohmann::json{{"driveId", m_driveUUID}},
            [completion](const nlohmann::json&) { completion(std::nullopt); },
            [completion](const Error& error) { completion(error); });
    }

private:
    const std::shared_ptr<OrvaneFuseUploading> m_uploading;
    const std::shared_ptr<OrvaneDriveClient> m_client;
    const std::string m_driveUUID;
    const std::shared_ptr<FinderUpdater> m_finderUpdater;
    const std::shared_ptr<PresentationHandler> m_alerts;
    MetadataStorage& m_metadataDb;
    DKListingDataProvider& m_listing;
};

// The desktop-sync file system's view of the cloud events: observation look-ups inside offline folders,
// and folders moved or removed there. Nothing once the events are gone.
class DesktopSyncCloudEvents final : public DKDesktopSyncEventManaging {
public:
    explicit DesktopSyncCloudEvents(std::weak_ptr<DaemonCloudEvents> events) : m_events(std::move(events)) {}
    void stopObservingAllPaths(const std::string& path) override
    {
        if (auto events = m_events.lock())
            events->stopObservingAllPaths(path);
    }
    bool handleREDEvent(const std::string& path) override
    {
        auto events = m_events.lock();
        return events && events->handleObservationCommand(path);
    }

private:
    const std::weak_ptr<DaemonCloudEvents> m_events;
};

// Hands the drive's offline paths (going offline keeps observing the folders related to them) and the
// cloud configuration's event switch from the event bus to the cloud events.
class CloudEventsBusListener final : public OVEventListener {
public:
    explicit CloudEventsBusListener(std::weak_ptr<DaemonCloudEvents> events) : m_events(std::move(events)) {}
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        auto events = m_events.lock();
        if (!events)
            return;
        if (auto updated = std::dynamic_pointer_cast<const DKOfflineServiceSubscribedPathsUpdatedEvent>(event))
            events->setSubscribedPaths(updated->subscribedPaths());
        else if (auto configuration = std::dynamic_pointer_cast<const DKCloudConfigurationUpdatedEvent>(event))
            events->setRedEnabled(configuration->redEnabled());
    }

private:
    const std::weak_ptr<DaemonCloudEvents> m_events;
};

// The desktop-sync file system is made at mount, after the upload engine that asks it whether an
// application that takes locks holds a file open: the engine reaches its register of open files here.
class OpenFilesLink {
public:
    void set(const std::shared_ptr<DKDesktopSyncOpenFilesProtocol>& openFiles)
    {
        MutexLock lock(m_mutex);
        m_openFiles = openFiles;
    }
    bool isFileOpenedByLockingProcess(const std::string& path) const
    {
        std::shared_ptr<DKDesktopSyncOpenFilesProtocol> openFiles;
        {
            MutexLock lock(m_mutex);
            openFiles = m_openFiles.lock();
        }
        return openFiles && openFiles->isFileOpenedByLockingProcessWithPath(path);
    }

private:
    mutable Mutex m_mutex;
    std::weak_ptr<DKDesktopSyncOpenFilesProtocol> m_openFiles GUARDED_BY(m_mutex);
};

// The host (and port) of the drive's domain, where the service makes thumbnails.
std::string thumbnailsDomain()
{
    auto account = OrvaneUserInfo::getCurrentUser()->account();
    if (!account || !account->drive)
        return {};
    auto parts = URLParts::parse(account->drive->domainUrl(), URLParts::MissingScheme::assumeHTTPS);
    if (!parts)
        return {};
    return parts->port ? parts->host + ":" + std::to_string(*parts->port) : parts->host;
}

}  // namespace

// Members are destroyed in reverse order: the file systems first, the metadata database last.
struct DaemonMountComponentsFactory::Parts {
    DaemonMountComponentsFactory::Configuration configuration;
    // Destroyed last, after the engines it samples: its last reports cover the whole mount.
    std::unique_ptr<DaemonProfiling> profiling;
    std::unique_ptr<MetadataStorage> metadataDb;
    std::shared_ptr<OrvaneDriveDb> orvaneDriveDb;  // the legacy upload queue, opened at mount
    // The service's storage API, registered in webAPI; the cloud events ask it for their service.
    std::shared_ptr<CFSWebAPI> cfsWebAPI;
    // The registry of storage APIs every storage call of the mount goes through.
    std::shared_ptr<OrvaneWebAPI> webAPI;
    // The user's rights in cloud folders, asked through the web API: declared after it, so that its
    // background refreshes have ended before the web API goes; the cloud file system (below) holds it.
    std::unique_ptr<DKPermissionDataProvider> permissionDataProvider;
    std::shared_ptr<DKHierarchyPathDeleteContainer> pathDeleteContainer = std::make_shared<DKHierarchyPathDeleteContainer>();
    std::shared_ptr<InMemoryDownloadedFilesDataProvider> downloadedFiles = std::make_shared<InMemoryDownloadedFilesDataProvider>();
    std::shared_ptr<FuseLink> fuseLink = std::make_shared<FuseLink>();
    std::shared_ptr<LockingGatewayLink> lockingLink = std::make_shared<LockingGatewayLink>();
    std::shared_ptr<VolumeLink> volumeLink;  // made with the configuration's start path
    std::shared_ptr<OpenFilesLink> openFilesLink = std::make_shared<OpenFilesLink>();
    // Fed by the offline events of the daemon's notification handlers; the delete manager, the desktop-sync
    // and the cloud file systems read its lists.
    std::shared_ptr<DKSubscribedPathsProvider> subscribedPathsProvider;
    std::shared_ptr<DKApplicationProvider> applicationProvider = std::make_shared<DKApplicationProvider>();
    std::shared_ptr<DKLockingAlertsManager> lockingAlertsManager;
    // The lock states listings tell, for the locking gateway's cache; outlives the listing provider.
    std::unique_ptr<ListingLockState> listingLockState = std::make_unique<ListingLockState>();
    // The opens of the cloud file system's files and when each was last opened or released: the listing
    // provider and the metadata refresher leave open and busy files alone.
    std::shared_ptr<FileHandleProvider> fileHandleProvider = std::make_shared<FileHandleProvider>(FileHandleProvider::make());
    std::shared_ptr<DKFileSynchronizationTimeProvider> fileSynchronizationTimeProvider =
        std::make_shared<DKFileSynchronizationTimeProvider>();
    // The local copies of cloud paths (cache and unwanted-items folders), for the cloud file system, the
    // listing's changes and the metadata refresher.
    std::shared_ptr<DKLocalCacheFolderManager> localCacheFolderManager;
    std::shared_ptr<DKMetadataRefresher> metadataRefresher;
    // What listings tell of lost and changed items (and the lock states); outlives the listing provider.
    std::unique_ptr<ListingChangesDelegate> listingChanges;
    std::shared_ptr<DKListingDataProvider> listing;  // shared with the desktop-sync file system
    // Made with the listing provider, stopped before it and the storage web API go; the file systems and
    // the delete manager reach it weakly.
    std::shared_ptr<DaemonCloudEvents> cloudEvents;
    std::shared_ptr<CloudEventsBusListener> cloudEventsBusListener;  // registered while it lives
    DispatchQueuePtr cloudEventsBusQueue;  // its deliveries; the bus holds queues weakly
    DaemonConnectionMonitor::Token cloudEventsConnectionObservation;
    std::unique_ptr<DKAttributesDataProvider> attributes;
    ReadPath readPath;
    std::shared_ptr<OrvaneFSManager> fileSystemManager;  // the desktop-sync file system holds it weakly
    std::unique_ptr<DaemonTransfers> transfers;
    std::unique_ptr<DKOrvaneDeleteManager> deleteManager;
    std::shared_ptr<OrvaneFuse> orvaneFuse;
    DesktopSyncFileSystem desktopSync;  // made at mount
    std::shared_ptr<DKCloudVFS> cloudVFS;  // made at mount
    // The daemon's alerts: throttled by the handler and shown by the application.
    std::shared_ptr<PresentationHandler> presentationHandler;
    DaemonConnectionMonitor::Token connectionObservation;
    std::once_flag shutdownOnce;
    // What the upload stores and the hand-off journal recorded when the transfers shut down (notes of
    // writes whose open never ended among them): the cache cleaning after the unmount keeps their copies.
    Mutex recordedMutex;
    std::vector<std::string> recordedAtShutdown GUARDED_BY(recordedMutex);
};

Expected<std::unique_ptr<DaemonMountComponentsFactory>> DaemonMountComponentsFactory::create(Configuration configuration)
{
    if (!configuration.backendDispatcher || !configuration.connectionMonitor)
        return makeUnexpected(Error::make(kPOSIXErrorDomain, EINVAL, "The mount needs a backend and a connection monitor"));
    auto parts = std::make_unique<Parts>();
    parts->configuration = std::move(configuration);
    auto& c = parts->configuration;
    if (c.cloudStartPath.empty())
        c.cloudStartPath = "/";
    parts->volumeLink = std::make_shared<VolumeLink>(c.cloudStartPath);

    // The cache folder, and each folder made on the way to it, is private to the user: the copies of
    // cloud files live there.
    if (auto made = ApplicationSupportPaths::createDirectories(c.cacheFolder); !made)
        return makeUnexpected(Error::make(kPOSIXErrorDomain, made.error().code, "Cache folder: " + made.error().message));
    ::chmod(c.cacheFolder.c_str(), 0700);

    // The metadata database, migrated before first use. A failed migration is logged and the storage is
    // used as it is.
    FileMetadataStorageBuilder builder(FileMetadataStorageBuilder::databasePathInFolder(c.databaseFolder));
    auto storage = builder.storage();
    if (!storage)
        return makeUnexpected(storage.error());
    parts->metadataDb = std::move(*storage);
    if (c.profilingEnabled) {
        auto logs = DKDiagnosticLoggingConfiguration(c.logsFolder.empty() ? LoggingPaths::logsFolder() : c.logsFolder, c.driveUUID);
        parts->profiling = DaemonProfiling::create(logs.logsDirectoryPath());
        if (auto* sqlite = dynamic_cast<SQLitePureMetadataStorage*>(parts->metadataDb.get()))
            sqlite->setMetricsAggregator(parts->profiling->metadataProfiler());
        Logger::sharedLogger()->info("Profiling attached", {{"folder", logs.logsDirectoryPath().string()}});
    }
    if (auto migrator = builder.migrator(); !migrator) {
        Logger::sharedLogger()->error("Updating metatadata DB failed with error", {{"error", migrator.error().message}});
    } else if (auto migrated = (*migrator)->run(); !migrated) {
        Logger::sharedLogger()->error("Updating metatadata DB failed with error", {{"error", migrated.error().message}});
    }
    parts->orvaneDriveDb = std::make_shared<OrvaneDriveDb>(c.databaseFolder / OrvaneDriveDb::kFileName);

    parts->subscribedPathsProvider = DKSubscribedPathsProvider::create(
        c.listenersDispatcher,
        DKSubscribedPathsProvider::OfflineEvents{
            OVEventType::of<DKOfflineServiceSubscribedPathsUpdatedEvent>(),
            [](const OVEvent& event) {
                const auto& updated = static_cast<const DKOfflineServiceSubscribedPathsUpdatedEvent&>(event);
                return std::make_pair(updated.subscribedPaths(), updated.excludedPaths());
            },
            OVEventType::of<DKOfflineServiceExclusionChangedEvent>(),
            [](const OVEvent& event) {
                const auto& changed = static_cast<const DKOfflineServiceExclusionChangedEvent&>(event);
                return std::make_pair(changed.source(), changed.target());
            }});

    parts->cfsWebAPI = std::make_shared<CFSWebAPI>(
        c.backendDispatcher,
        [rejected = c.authenticationRejected] {
            if (rejected)
                rejected();
        },
        c.fileSystemRequestTimeout, c.listingAnswered);
    parts->webAPI = std::make_shared<OrvaneWebAPI>();
    parts->webAPI->addStorageApi(parts->cfsWebAPI);
    // The providers log to their own files in this drive's diagnostic logs folder.
    auto diagnostics = std::make_shared<DKDiagnosticLoggingConfiguration>(
        c.logsFolder.empty() ? LoggingPaths::logsFolder() : c.logsFolder, c.driveUUID);
    // A local copy in use stays whatever the cloud says of its file: open for writing, made locally, or
    // waiting for upload (the cloud file system knows it, made below; until then nothing is in use).
    auto link = parts->fuseLink;
    auto isLocalCopyInUse = [link](const std::string& path) {
        auto fuse = link->get();
        return fuse && fuse->isCacheCopyInUse(path);
    };
    parts->localCacheFolderManager = DKLocalCacheFolderManager::localCacheFolderManager(
        c.cacheFolder, c.unwantedFolder, std::make_shared<DKFileManager>(),
        std::make_shared<OrvaneFuseUnwantedItemValidator>(nullptr), c.connectionMonitor);
    parts->localCacheFolderManager->buildCache();
    // A cloud file hidden because it took a temporary name stays hidden after a restart while the
    // temporary name's local copy, in the unwanted-items folder that outlives the daemon, exists.
    parts->pathDeleteContainer->keepTemporaryNameHidings(
        c.databaseFolder / temporarynamehidings::kFileName,
        [cache = parts->localCacheFolderManager](const std::string& temporaryPath) {
            auto local = cache->localCacheFolderPathFor(temporaryPath);
            std::error_code code;
            return local && std::filesystem::exists(std::filesystem::symlink_status(*local, code));
        });
    parts->metadataRefresher = std::make_shared<DKMetadataRefresher>(DKMetadataRefresher::Collaborators{
        .metadataDb = parts->metadataDb.get(),
        .fileHandleProvider = parts->fileHandleProvider,
        .isUploadInProgressAtPath = isLocalCopyInUse,
        .localCacheFolderManager = parts->localCacheFolderManager,
        .fileSynchronizationTimeProvider = parts->fileSynchronizationTimeProvider,
        .downloadedFilesDataProvider = parts->downloadedFiles,
        .dropKernelCache =
            [owner = parts.get()](const std::string& path) {
                // The parts outlive the refresher's listings; the cloud events are set once, before the mount.
                if (auto events = owner->cloudEvents)
                    events->finderUpdater()->updateFinderAtPath(path);
            }});
    parts->listingChanges = std::make_unique<ListingChangesDelegate>(ListingChangesDelegate::Collaborators{
        .lockInfo = parts->listingLockState.get(),
        .metadataDb = parts->metadataDb.get(),
        .downloadedFilesDataProvider = parts->downloadedFiles,
        .metadataRefresher = parts->metadataRefresher,
        .localCacheFolderManager = parts->localCacheFolderManager,
        .isLocalCopyInUse = isLocalCopyInUse,
        .isLocalCopyInUseAtOrBelow =
            [link](const std::string& folder) {
                auto fuse = link->get();
                return fuse && fuse->isCacheCopyInUseAtOrBelow(folder);
            },
        .stopObservingAllPaths =
            [owner = parts.get()](const std::string& folder) {
                // The parts outlive the listing provider; the cloud events are set once, before the mount.
                if (auto events = owner->cloudEvents)
                    events->stopObservingAllPaths(folder);
            },
        .fileSynchronizationTimeProvider = parts->fileSynchronizationTimeProvider});
    parts->listing = DKListingDataProviderFactory::listingDataProvider(
        DKListingDataProvider::Dependencies{.apiClient = *parts->webAPI,
                                            .metadataDb = *parts->metadataDb,
                                            .userName = c.userName,
                                            .cloudStartPath = c.cloudStartPath,
                                            .delegate = parts->listingChanges.get(),
                                            .pathDeleteContainer = parts->pathDeleteContainer.get(),
                                            .fileHandleProvider = parts->fileHandleProvider.get(),
                                            .analytics = &OVAnalytics::sharedInstance(),
                                            .driveId = c.driveUUID},
        DKListingNetworkAnalytics::Dependencies{.instabilityPeriod = {},  // the launch context's
                                                .orvaneDriveClient = c.client,
                                                .listenersDispatcher = c.listenersDispatcher,
                                                .driveId = c.driveUUID},
        diagnostics);
    auto* listing = parts->listing.get();
    buildCloudEvents(*parts);
    std::weak_ptr<DaemonCloudEvents> events = parts->cloudEvents;
    parts->attributes = DKAttributesDataProviderFactory::attributesDataProvider(
        *parts->metadataDb, c.cacheFolder,
        DKAttributesDataProvider::Hooks{
            [listing](const std::string& path) { return listing->listFolderForMissingName(CloudPath::parent(path)); },
            [events](const std::string& path) {
                auto current = events.lock();
                return current && current->handleObservationCommand(path);
            },
            [events](const std::string& path) {
                if (auto current = events.lock())
                    current->willRefreshDirectoryAtPath(path);
            }},
        diagnostics);

    auto readPath = DKDownloadGatewayFactory::downloadGateway(
        c.backendDispatcher, *parts->metadataDb, *parts->downloadedFiles, c.cacheFolder, Logger::sharedLogger(),
        [link](const std::string& path) {
            auto fuse = link->get();
            return fuse && fuse->isCacheCopyInUse(path);
        },
        parts->profiling ? parts->profiling->downloadProfiler() : nullptr, parts->fileHandleProvider);
    if (!readPath)
        return makeUnexpected(readPath.error());
    parts->readPath = std::move(*readPath);
    parts->readPath.readManager->setListingDataProvider(listing);
    parts->readPath.readManager->setRequestTimeout(c.fileSystemRequestTimeout);
    parts->readPath.readManager->setAnalytics(&OVAnalytics::sharedInstance(), c.driveUUID);
    parts->fileSystemManager = std::make_shared<OrvaneFSManager>(*parts->webAPI, *parts->metadataDb, *parts->downloadedFiles,
                                                                 parts->readPath.readManager, c.cacheFolder);

    DaemonTransfersConfiguration transfers;
    transfers.driveName = c.driveName;
    transfers.driveUUID = c.driveUUID;
    if (parts->profiling)
        transfers.lockingMetricsAggregator = parts->profiling->lockingProfiler();
    transfers.userId = c.userName;
    transfers.cacheFolder = c.cacheFolder;
    transfers.uploadCacheFolder = c.uploadCacheFolder;
    transfers.uploadDatabaseFolder = c.databaseFolder;
    transfers.logsFolder = c.logsFolder;
    transfers.backendDispatcher = c.backendDispatcher;
    transfers.lockingGatewayCreated = c.lockingGatewayCreated;
    transfers.connectionMonitor = c.connectionMonitor;
    transfers.metadataDb = parts->metadataDb.get();
    transfers.downloadedFiles = parts->downloadedFiles.get();
    transfers.fileSystemManager = parts->fileSystemManager.get();
    transfers.client = c.client;
    transfers.listenersDispatcher = c.listenersDispatcher;
    transfers.logger = Logger::sharedLogger();
    transfers.legacyDatabase = parts->orvaneDriveDb;
    transfers.deprecatedUploadCacheFolder = c.deprecatedUploadCacheFolder;
    transfers.presentNotification = c.presentNotification;
    parts->presentationHandler = PresentationHandler::makeForwarding(
        [present = c.presentAlert](const MessageProvider& message) {
            if (present)
                present(message.messageText, message.informativeText);
        },
        PresentationHandler::kDefaultThrottleTimeInterval, DispatchQueue::createSerial("com.orvane.daemon.alerts"));
    transfers.presentAlert = [handler = parts->presentationHandler](const std::string& message, const std::string& information) {
        handler->runWithMessageProvider(OVAlertsFactory().alertWithMessage(message, information));
    };
    transfers.isFileOpenedByLockingProcess = [openFiles = parts->openFilesLink](const std::string& path) {
        return openFiles->isFileOpenedByLockingProcess(path);
    };
    // A lock request names the programs that hold the file open for writing, so other users see who edits it.
    transfers.lockingProcesses = [handles = parts->fileHandleProvider](const std::string& path) {
        return handles ? handles->lockingProcessesWithPath(path) : std::vector<std::string>{};
    };
    transfers.uploadFinished = [link, locking = parts->lockingLink](const std::string& cloudPath, const std::string& entryId) {
        // The service refuses a version of a file another user holds the lock of: it took this one, so no
        // other user held it then. A file whose lock the engine knows nothing of (its first version has
        // just gone up, the folder's listing has not named it yet) is known as unlocked from here, as a
        // listing would tell, and the look-ups, opens and renames of it right after (a program's save)
        // have nothing to ask the service.
        if (auto gateway = locking->get(); gateway && !gateway->knownLockState(cloudPath, MissingLockFallback::refreshAndFetch))
            gateway->markUnlocked(cloudPath);
        if (auto fuse = link->get())
            fuse->uploadFinished(cloudPath, entryId);
    };
    transfers.storedFolderChanged = [listing = std::weak_ptr<DKListingDataProvider>(parts->listing)](const std::string& folder) {
        if (auto provider = listing.lock())
            provider->clearCacheForPath(folder);
    };
    // Asked of the cloud as it is, outside the listing provider: nothing is stored or cached by it.
    transfers.cloudFilesInFolder = [webAPI = parts->webAPI](const std::string& folder) -> std::optional<std::vector<FileSystemItem>> {
        std::optional<std::string> noETag;
        std::optional<Error> error;
        auto response = webAPI->listFolder(folder, noETag, error);
        if (!response || !response->responseObject || !response->responseObject->is_object())
            return std::nullopt;
        return DaemonTransfers::cloudFilesOfListing(*response->responseObject, folder);
    };
    auto built = DaemonTransfers::build(std::move(transfers));
    if (!built)
        return makeUnexpected(built.error());
    parts->transfers = std::move(*built);
    parts->lockingLink->set(parts->transfers->lockingGateway());

    // The removals not yet sent survive the daemon's end there; without it they live only in memory.
    std::shared_ptr<PendingDeletesJournal> pendingDeletes;
    if (auto opened = PendingDeletesJournal::open(c.databaseFolder))
        pendingDeletes = std::move(*opened);
    else
        Logger::sharedLogger()->error("Opening the pending deletes journal failed", {{"error", opened.error().message}});
    parts->deleteManager = std::make_unique<DKOrvaneDeleteManager>(DKOrvaneDeleteManager::Collaborators{
        c.listenersDispatcher,
        [](const DKOrvaneDeleteManager::Item& item) -> std::shared_ptr<const OVEvent> {
            return OrvaneFileSystemItemDeleteEvent::eventWithFileSystemItem(item);
        },
        c.cacheFolder, parts->webAPI, parts->pathDeleteContainer, parts->downloadedFiles,
        parts->subscribedPathsProvider->subscribedPaths(),
        std::make_shared<DeleteManagerDelegate>(parts->transfers->uploading(), c.client, c.driveUUID,
                                                parts->cloudEvents ? parts->cloudEvents->finderUpdater() : nullptr,
                                                parts->presentationHandler, *parts->metadataDb, *parts->listing),
        pendingDeletes});
    // What an earlier daemon removed and did not delete is hidden before the drive answers, and sent.
    parts->deleteManager->resumePendingDeletes();

    parts->permissionDataProvider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*parts->webAPI);
    OrvaneFusePermissionQueries::Dependencies permissionQueries{
        *parts->metadataDb, parts->permissionDataProvider.get(), c.userName, parts->transfers->locking(), nullptr, {},
        [monitor = c.connectionMonitor] { return monitor->connectionStatus().isCloudAvailable(); }};
    if (auto gateway = parts->transfers->lockingGateway())
        permissionQueries.lockedByOtherUser = [gateway](const std::string& path, int fallback, bool skipCacheValidation) {
            return gateway->isFileLockedByOtherUser(path, static_cast<MissingLockFallback>(fallback),
                                                    skipCacheValidation ? CacheValidation::skip : CacheValidation::check);
        };
    if (auto gateway = parts->transfers->lockingGateway()) {
        std::weak_ptr<OVLockingGateway> weakGateway = gateway;
        parts->listingLockState->setHooks(ListingLockState::Hooks{
            [weakLocking = std::weak_ptr<OrvaneFuseLocking>(parts->transfers->locking())](const std::string& path) {
                auto locking = weakLocking.lock();
                return locking && locking->isLockingEnabledForPath(path);
            },
            [weakGateway](const std::string& path, const ListingLockState::Owner& owner,
                          const std::optional<ListingLockState::Collaboration>& collaboration) {
                auto current = weakGateway.lock();
                if (!current)
                    return;
                std::optional<OVCollaboration> given;
                if (collaboration)
                    given = OVCollaboration{collaboration->appId, collaboration->integrationIds};
                current->markLocked(path, OVFileLockOwner{owner.id, owner.firstName, owner.lastName, owner.email}, given);
            },
            [weakGateway](const std::string& path) {
                if (auto current = weakGateway.lock())
                    current->markUnlocked(path);
            }});
    }
    auto posixPermissions = OrvaneFusePermissionQueries::posixPermissionsProvider(std::move(permissionQueries));
    parts->lockingAlertsManager = std::make_shared<DKLockingAlertsManager>(
        [handler = parts->presentationHandler](const std::string& path, const std::optional<OVFileLockOwner>& owner,
                                               bool collaborationActive) {
            Logger::sharedLogger()->warning("[desktop-sync] Locked file opened",
                                            {{"path", path}, {"collaborationActive", collaborationActive}});
            handler->runWithMessageProvider(
                OVAlertsFactory().openFileAlertForLockedFileAtPath(path, owner, collaborationActive));
        });
    // Thumbnail makers that open a large image get the service's rendition of it.
    MetadataStorage* metadata = parts->metadataDb.get();
    auto thumbnailsLoader = DKThumbnailsLoaderFactory::thumbnailsLoaderWithAccount(
        DKThumbnailsLoaderFactory::Account{
            thumbnailsDomain(),
            [] {
                auto account = OrvaneUserInfo::getCurrentUser()->account();
                return account && account->token ? account->token->accessToken : std::string();
            },
            DKBackendProvider::trustedCertificatesFromEnvironment()},
        c.cacheFolder);
    auto openFileStrategies = DKOpenFileStrategyDispatcherFactory::openFileStrategyDispatcherWithThumbnailsDownloader(
        thumbnailsLoader,
        [metadata](const std::string& path) -> std::optional<FileSystemItem> {
            auto item = metadata->itemAtPath(path, MetadataUsageContext::generatingThumbnails);
            return item ? std::optional<FileSystemItem>(*item) : std::nullopt;
        },
        c.connectionMonitor, Logger::sharedLogger());
    OrvaneFuse::Collaborators fuseCollaborators{
        *parts->listing, *parts->attributes, *parts->metadataDb, *parts->fileSystemManager, *parts->downloadedFiles,
        c.cacheFolder, c.userName, c.cloudStartPath, parts->pathDeleteContainer.get(), parts->permissionDataProvider.get(),
        parts->transfers->uploading(), parts->transfers->locking(), nullptr,
        [handler = parts->presentationHandler](OrvaneFuse::Alert alert, const std::string& path, const std::string& description) {
            Logger::sharedLogger()->warning("[FUSE] Alert", {{"alert", static_cast<int>(alert)},
                                                            {"path", path},
                                                            {"description", description}});
            handler->runWithMessageProvider(
                daemonalerts::messageForCloudAlert(OVAlertsFactory(), alert, path, description));
        },
        [events](const std::string& path) {
            if (auto current = events.lock())
                current->stopObservingAllPaths(path);
        },
        posixPermissions,
        // Declared before the cloud file system, the delete manager outlives it.
        [deletes = parts->deleteManager.get()](const FileSystemItem& item) { return deletes->scheduleDeleteFileSystemItem(item); },
        c.unwantedFolder, parts->applicationProvider, c.applicationPolicies, {},
        parts->fileHandleProvider, parts->fileSynchronizationTimeProvider, parts->metadataRefresher,
        parts->lockingAlertsManager, openFileStrategies, thumbnailsLoader,
        parts->localCacheFolderManager,
        [handler = parts->presentationHandler](const std::string& path, bool rename, const std::optional<OVFileLockOwner>& owner,
                                               bool collaborationActive) {
            handler->runWithMessageProvider(
                OVAlertsFactory().moveItemAlertFileLockedWithPath(path, rename, owner, collaborationActive));
        },
        // On the file system of the local copies, as the drive's databases are.
        std::make_shared<DKSampleAttributeFiles>(c.databaseFolder / kSampleAttributeFilesFolder)};
    // The first open of a file closed for a while asks the cloud for its version through the dispatcher,
    // with the metadata requester's retries.
    fuseCollaborators.requesterFactory = std::make_shared<OVRequesterFactory>(c.backendDispatcher);
    fuseCollaborators.dropKernelCache = [volume = parts->volumeLink](const std::string& path) { volume->dropKernelCache(path); };
    fuseCollaborators.subscribedPaths = parts->subscribedPathsProvider->subscribedPaths();
    fuseCollaborators.refreshFolder = [owner = parts.get()](const std::string& folder, std::chrono::milliseconds delay) {
        // The parts outlive the cloud file system; the cloud events are set once, before the mount.
        if (auto events = owner->cloudEvents)
            events->finderUpdater()->updateFinderAtPath(folder, delay);
    };
    // Declared before the cloud file system, the delete manager outlives it.
    fuseCollaborators.sendScheduledDeletes = [deletes = parts->deleteManager.get()](const std::string& folder,
                                                                                   std::chrono::duration<double> within) {
        return deletes->sendScheduledDeletes(folder, within);
    };
    parts->orvaneFuse = std::make_shared<OrvaneFuse>(std::move(fuseCollaborators));
    parts->fuseLink->set(parts->orvaneFuse);
    // On a full disk the read cache gives up a downloaded copy only where no open can take it meanwhile.
    parts->readPath.chunkCacheSpace->setGiveUpCopy([link = parts->fuseLink](const std::string& path, const std::function<bool()>& remove) {
        auto fuse = link->get();
        return fuse && fuse->giveUpCacheCopy(path, remove);
    });
    // A finished download becomes a file's copy only where no open or save can take the copy meanwhile
    // (before the cloud file system exists, and after it went, nothing can).
    parts->readPath.downloadedFilesStorage->setReplaceCopy(
        [link = parts->fuseLink](const std::string& path, const std::function<bool()>& replace) {
            auto fuse = link->get();
            return fuse ? fuse->replaceUnusedCacheCopy(path, replace) : replace();
        });

    return std::unique_ptr<DaemonMountComponentsFactory>(new DaemonMountComponentsFactory(std::move(parts)));
}

void DaemonMountComponentsFactory::buildCloudEvents(Parts& parts)
{
    const auto& c = parts.configuration;
    if (!c.currentAccount)
        return;
    DaemonCloudEvents::Dependencies dependencies;
    dependencies.webAPI = parts.cfsWebAPI.get();
    dependencies.clearCacheForPath = [listing = parts.listing.get()](const std::string& path) {
        listing->clearCacheForPath(path);
    };
    dependencies.pathDeleteContainer = parts.pathDeleteContainer.get();
    dependencies.cloudStartPath = c.cloudStartPath;
    dependencies.currentAccount = c.currentAccount;
    dependencies.userAgent = HttpHeader().httpHeaderWithDSSupport(false);
    auto monitor = c.connectionMonitor;
    dependencies.isOnline = [monitor] { return monitor->connectionStatus().isCloudAvailable(); };
    // The socket trusts what the daemon's requests trust.
    dependencies.socketOptions.additionalTrustedCertificates = DKBackendProvider::trustedCertificatesFromEnvironment();
    parts.cloudEvents = std::make_shared<DaemonCloudEvents>(std::move(dependencies));
    parts.cloudEvents->start();

    std::weak_ptr<DaemonCloudEvents> weakEvents = parts.cloudEvents;
    parts.cloudEventsConnectionObservation = monitor->observeAll([weakEvents](const DaemonConnectionStatus& status) {
        if (auto events = weakEvents.lock())
            events->connectivityChanged(status.isCloudAvailable());
    });
    if (c.listenersDispatcher) {
        parts.cloudEventsBusListener = std::make_shared<CloudEventsBusListener>(weakEvents);
        // One at a time and in order: a later value replaces an earlier one.
        parts.cloudEventsBusQueue = DispatchQueue::createSerial("com.orvane.orvanedrivefs.cloudEvents.bus");
        c.listenersDispatcher->addListener(parts.cloudEventsBusListener,
                                           OVEventType::of<DKOfflineServiceSubscribedPathsUpdatedEvent>(),
                                           parts.cloudEventsBusQueue);
        c.listenersDispatcher->addListener(parts.cloudEventsBusListener,
                                           OVEventType::of<DKCloudConfigurationUpdatedEvent>(), parts.cloudEventsBusQueue);
    }
}

DaemonMountComponentsFactory::DaemonMountComponentsFactory(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}

DaemonMountComponentsFactory::~DaemonMountComponentsFactory()
{
    if (!m_parts)
        return;
    m_parts->connectionObservation.reset();
    shutdown();
}

DKMountPreparation DaemonMountComponentsFactory::prepareForMount(const OrvaneDriveMounterDrive&, const std::filesystem::path&)
{
    auto cacheFolder = m_parts->configuration.cacheFolder;
    Parts* parts = m_parts.get();
    return {cacheFolder,
            [cacheFolder] {
                // The cache cleaning at will-mount may have removed the folder with the read path's own.
                (void)ApplicationSupportPaths::createDirectories(cacheFolder);
                ::chmod(cacheFolder.c_str(), 0700);
                for (const char* name : {".DownloadCache", ".ChunkCache"})
                    if (auto made = CachePaths::ensureFolder(cacheFolder, cacheFolder / name); !made)
                        Logger::sharedLogger()->error("Couldn't create the download cache",
                                                      {{"error", made.error().message}, {"folder", name}});
            },
            [parts] { parts->transfers->startUploading(); }};
}

DKMountFileSystems DaemonMountComponentsFactory::makeFileSystems(const OrvaneDriveMounterDrive&, bool profileCloudCalls)
{
    auto& parts = *m_parts;
    const auto& c = parts.configuration;
    auto monitor = c.connectionMonitor;
    auto client = c.client;

    // The offline folders: served from the drive's ".Sync" folder, registered first.
    DesktopSyncMountParts desktopSync;
    desktopSync.desktopSyncRoot = c.syncFolder;
    desktopSync.commonCacheRoot = c.cacheFolder;
    desktopSync.unwantedRoot = c.unwantedFolder;
    desktopSync.driveUUID = c.driveUUID;
    desktopSync.subscribedPathsProvider = parts.subscribedPathsProvider;
    desktopSync.lockingGateway = parts.transfers->lockingGateway();
    desktopSync.lockingAlertsManager = parts.lockingAlertsManager;
    desktopSync.connectionStatus = [monitor] { return monitor->connectionStatus(); };
    desktopSync.listingDataProvider = parts.listing;
    desktopSync.filesystemManager = parts.fileSystemManager;
    desktopSync.pathDeleteContainer = parts.pathDeleteContainer;
    desktopSync.metadataStorage = parts.metadataDb.get();
    desktopSync.applicationProvider = parts.applicationProvider;
    desktopSync.applicationPolicies = parts.configuration.applicationPolicies;
    desktopSync.lockingNotificationSender = std::make_shared<DKLockingNotificationSender>(c.presentNotification);
    if (parts.cloudEvents)
        desktopSync.redEventManager = std::make_shared<DesktopSyncCloudEvents>(parts.cloudEvents);
    desktopSync.calls.fireRenamingExcludedPathEvent =
        DKDesktopSyncVFS::renamingExcludedPathEventFiring(OVAnalytics::sharedInstance());
    desktopSync.calls.presentAlert = [handler = parts.presentationHandler](const DKDesktopSyncAlert& alert) {
        Logger::sharedLogger()->warning("[desktop-sync] Alert", {{"alert", static_cast<int>(alert.kind)}, {"path", alert.path}});
        handler->runWithMessageProvider(daemonalerts::messageForDesktopSyncAlert(OVAlertsFactory(), alert));
    };
    if (client) {
        auto notify = [client](bool opened) -> DKDesktopSyncCalls::FileNotification {
            return [client, opened](const std::string& path, const std::string& driveId, std::int64_t vfsType,
                                    const std::string& appName, std::function<void(const Error&)> failure) {
                auto onFailure = [failure](const Error& error) {
                    if (failure)
                        failure(error);
                };
                if (opened)
                    client->fileOpenedAtPath(path, driveId, vfsType, appName, [](const nlohmann::json&) {}, onFailure);
                else
                    client->fileClosedAtPath(path, driveId, vfsType, appName, [](const nlohmann::json&) {}, onFailure);
            };
        };
        desktopSync.calls.fileOpened = notify(true);
        desktopSync.calls.fileClosed = notify(false);
    }
    parts.desktopSync = makeDesktopSyncFileSystem(std::move(desktopSync));
    parts.openFilesLink->set(parts.desktopSync.openFiles);

    // Every other path: the cloud file system, timed when the log level asks for it.
    auto vfsStatus = [](const DaemonConnectionStatus& status) {
        return DKCloudVFS::ConnectionStatus{status.hasAnyConnection() && status.isInterfaceEnabled(),
                                            status.isSyncEnabled(), status.hasLimitedConnection()};
    };
    auto listingRefused = [handler = parts.presentationHandler](const std::string& path, const std::string& description) {
        handler->runWithMessageProvider(OVAlertsFactory().contentsOfDirectoryAlertUnableToList(path, description));
    };
    auto rootFolderRefused = [handler = parts.presentationHandler](const std::string& path) {
        handler->runWithMessageProvider(OVAlertsFactory().createDirectoryAlertLackOfPermissionsAtPath(path));
    };
    parts.cloudVFS = std::make_shared<DKCloudVFS>(cloudDelegateForMount(parts.orvaneFuse, profileCloudCalls),
                                                  parts.subscribedPathsProvider->subscribedPaths(),
                                                  parts.transfers->uploading(), vfsStatus(monitor->connectionStatus()),
                                                  c.cloudStartPath, c.syncFolder, listingRefused, rootFolderRefused);
    std::weak_ptr<DKCloudVFS> weakVFS = parts.cloudVFS;
    auto* listing = parts.listing.get();
    parts.connectionObservation = monitor->observeAll([weakVFS, vfsStatus, listing](const DaemonConnectionStatus& status) {
        auto vfs = weakVFS.lock();
        if (!vfs)
            return;  // the mount is gone; the listing provider may be gone with it
        // Through an appliance alone the service's listings still arrive (from the appliance).
        listing->connectionStateChanged(status.hasInternetConnection() &&
                                            (status.hasCloudConnection() || status.hasHybridConnection()),
                                        status.hasHybridConnection());
        vfs->connectionStatusChanged(vfsStatus(status));
    });

    // File-action analytics of this mount, while the cloud configuration enables local read events.
    auto cloudConfiguration = [] { return OrvaneUserInfo::getCurrentUser()->cloudConfiguration(); };
    auto logItemsManager = std::make_shared<OVLogItemsManager>(OVLogItemsManager::Dependencies{
        .driveId = c.driveUUID,
        .cloudConfiguration = cloudConfiguration,
        .unwantedItemValidator = std::make_shared<DKFilesystemUnwantedItemValidator>()});

    DKMountFileSystems systems;
    systems.logItemsManager = LocalReadEventsGate::create(logItemsManager, cloudConfiguration, c.listenersDispatcher);
    systems.desktopSyncVFS = parts.desktopSync.vfs;
    systems.cloudVFS = parts.cloudVFS;
    systems.applicationProvider = parts.applicationProvider;
    std::function<void(GMUserFileSystem*)> eventsLink;
    if (parts.cloudEvents)
        eventsLink = parts.cloudEvents->userFileSystemLink();
    systems.setUserFileSystem = [volume = parts.volumeLink, eventsLink](GMUserFileSystem* userFileSystem) {
        volume->set(userFileSystem);
        if (eventsLink)
            eventsLink(userFileSystem);
    };
    return systems;
}

std::optional<std::vector<std::string>> DaemonMountComponentsFactory::filesToUpload() const
{
    auto provider = m_parts->transfers->uploadDataProvider();
    // Until the engine has started (the start's resume ran), its record of uploads is empty whatever
    // waits in its store.
    if (!provider || !m_parts->transfers->hasStartedUploading())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& file : provider->filesToUpload())
        paths.push_back(file.path);
    MutexLock lock(m_parts->recordedMutex);
    paths.insert(paths.end(), m_parts->recordedAtShutdown.begin(), m_parts->recordedAtShutdown.end());
    return paths;
}

std::optional<DriveCacheCleaner::Keep> DaemonMountComponentsFactory::cacheToKeep() const
{
    auto uploads = m_parts->transfers->recordedUploads();
    if (!uploads)
        return std::nullopt;
    return DriveCacheCleaner::Keep{std::move(*uploads), DriveCacheCleaner::storedFileEntryIds(*m_parts->metadataDb),
                                   DriveCacheCleaner::storedItems(*m_parts->metadataDb)};
}

void DaemonMountComponentsFactory::shutdown()
{
    std::call_once(m_parts->shutdownOnce, [this] {
        // The event socket, its endpoint updates and the event batches end while the storage web API and
        // the listing provider they call still exist.
        m_parts->cloudEventsConnectionObservation.reset();
        if (m_parts->cloudEvents)
            m_parts->cloudEvents->stop();
        m_parts->listing->handleUnmountNotification();  // the listing timings of this mount
        if (auto recorded = m_parts->transfers->recordedUploads()) {
            MutexLock lock(m_parts->recordedMutex);
            m_parts->recordedAtShutdown = std::move(*recorded);
        }
        m_parts->transfers->shutdown();
        m_parts->deleteManager->flush();
        m_parts->permissionDataProvider->waitForRefreshes();  // nothing schedules more once the volume is gone
        m_parts->orvaneDriveDb->closeDb();
    });
}

void DaemonMountComponentsFactory::accountChanged()
{
    if (m_parts->cloudEvents)
        m_parts->cloudEvents->accountChanged();
}

void DaemonMountComponentsFactory::handleUploadNotification(const std::string& name, const nlohmann::json& params)
{
    m_parts->transfers->handleUploadNotification(name, params);  // the transfers ignore it after their shutdown
}

MetadataStorage* DaemonMountComponentsFactory::metadataStorage() const
{
    return m_parts->metadataDb.get();
}

DKListingDataProvider* DaemonMountComponentsFactory::listingDataProvider() const
{
    return m_parts->listing.get();
}
