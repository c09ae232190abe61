// The wiring of one drive's transfer engines, and their orderly end. Shutdown order: the adapters stop
// taking work, the uploader cancels its requests and swallows their callbacks (what the engine last
// recorded stays in the database, to be resumed), the engine's queues run dry, the gateway goes, the
// locks this client took are released, then the database closes and the loggers flush. At the next start
// an upload so recorded is dropped only when the cloud is known to hold its version already (its request
// was sent and its answer lost with the end: HeldUploads); every other is resumed, where its file is now.
#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfers.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <set>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Database/OrvaneDriveDb.h"
#include "Common/EventBus/DispatchQueueTimerScheduler.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/FileManager/TextExtensions.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/Logger/DKLoggerRotatedFileBackend.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "Common/Unicode/Unicode.h"
#include "Components/Locking/LockingLogger.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/Transfers/DaemonTransfers/CancelledUploadsFolder.h"
#include "FileSystem/Transfers/DaemonTransfers/DKUploadGatewayFactory.h"
#include "FileSystem/Transfers/DaemonTransfers/DaemonTransfersAdapters.h"
#include "FileSystem/Transfers/DaemonTransfers/HeldUploads.h"
#include "FileSystem/Transfers/DaemonTransfers/RestoredUploadMoves.h"
#include "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.h"
#include "FileSystem/Transfers/Locking/FileLocksForwarder.h"
#include "FileSystem/Transfers/Locking/LockTokenBackendDispatcherMiddleware.h"
#include "FileSystem/Transfers/Locking/OVLockingGatewayBuilder.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Transfers/Upload/DKUploadFinishedHandler.h"
#include "FileSystem/Transfers/Upload/DKUploadGatewayNotificationHandler.h"
#include "FileSystem/Transfers/Upload/OrvaneFileUploaderEvent.h"
#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "FileSystem/Transfers/Upload/UploadGatewayBuilder.h"
#include "FileSystem/Transfers/Upload/UploadManager.h"
#include "Modules/Networking/APIClient/BackendService/Dispatcher/BackendDispatcher.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Platform/Paths/DesktopFolder.h"
#include "Upload/UploadJson.h"
#include "Upload/UploadPaths.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kUnlockWait = 10s;  // bound of the wait for the releases of held locks at shutdown

// One log file of the transfers: in the given folder, else the diagnostic folder of the shared factory.
struct LogFile {
    std::shared_ptr<Logger> logger;
    std::shared_ptr<DKLoggerRotatedFileBackend> backend;  // none for the shared factory's loggers

    static LogFile make(const std::filesystem::path& folder, const std::string& name)
    {
        if (folder.empty())
            return {ZDLoggerFactory::sharedInstance().loggerWithLogFileName(name), nullptr};
        ZDLoggerFactory factory;
        auto backend = factory.loggingBackendWithLogFileName(name, folder, nullptr);
        return {std::make_shared<Logger>(Logger::Backends{backend}), backend};
    }
    void flush() const
    {
        logger->flush();
        if (backend)
            backend->flush();
    }
};

// The renewal timers run on a queue of their own: the daemon's main queue does not run.
locking::FileLockingEnvironment lockingEnvironment()
{
    locking::FileLockingEnvironment environment;
    environment.renewalTimerQueue = DispatchQueue::createSerial("com.orvane.locking.renewal");
    return environment;
}

class RealDaemonTransfers;

// The start of uploading while it runs: its listings go on without any lock, then its resume runs under
// `mutex` while `transfers` is set. shutdown() clears `transfers` under the mutex first (waiting at most for
// a resume under way, which asks nothing of the network), so the start never touches ended transfers.
struct StartRun {
    Mutex mutex;
    RealDaemonTransfers* transfers GUARDED_BY(mutex) = nullptr;
    bool started GUARDED_BY(mutex) = false;  // startUploading() was called
};

class RealDaemonTransfers final : public DaemonTransfers {
public:
    ~RealDaemonTransfers() override { shutdown(); }

    Status assemble(DaemonTransfersConfiguration c);

    std::shared_ptr<OrvaneFuseUploading> uploading() override { return m_uploading; }
    std::shared_ptr<OrvaneFuseLocking> locking() override { return m_locking; }
    std::shared_ptr<DKUploadDataProvider> uploadDataProvider() override { return m_dataProvider; }
    upload::UploadGateway* uploadGateway() override
    {
        MutexLock lock(m_mutex);
        return m_gateway.get();
    }

    std::shared_ptr<OVLockingGateway> lockingGateway() override
    {
        MutexLock lock(m_mutex);
        return m_lockingGateway;
    }

    void startUploading(std::function<void()> started) override;
    std::optional<std::vector<std::string>> recordedUploads() override;
    bool hasStartedUploading() override
    {
        MutexLock lock(m_mutex);
        return m_uploadsStarted;
    }
    void handleUploadNotification(const std::string& name, const nlohmann::json& params) override
    {
        MutexLock lock(m_mutex);
        if (m_notificationHandler && !m_shutDown)
            m_notificationHandler->handleNotification(name, params);
    }
    void shutdown() override;

private:
    void releaseLocks(const std::vector<std::string>& paths) REQUIRES(m_mutex);
    // A copy written by an open that never ended: moved to the cancelled uploads, never uploaded. False
    // when it could not be moved (its note is kept for the next start).
    bool keepUnreleasedWrite(const UploadHandOffJournal::Entry& entry, bool& moved);
    // The prepared uploads an earlier run left under a name their file no longer has: a rename reaches
    // the journal before it answers, the engine's record of it only a moment later, and a kill in between
    // leaves the engine's record under the old name. Each takes its entry's path in the journal, where its
    // file's copy is now (never a temporary name's, whose copy is kept elsewhere).
    void followJournaledRenames(cqrs::AnyRepository<upload::PreparedUpload>& repository) REQUIRES(m_mutex);
    // The cloud's files by lower-cased folder, then by lower-cased path, asked at the start; none (or no
    // entry) for a folder the cloud could not be asked about.
    using CloudFolders = std::map<std::string, std::optional<std::map<std::string, FileSystemItem>>>;
    // The files the cloud lists in each folder, asked one folder after the other under one deadline (one
    // request's time-out in all, StorageCallDeadline): a folder the cloud cannot be asked about, and those
    // after it, get no entry, as do those left when the run ended meanwhile.
    static CloudFolders askTheCloud(const std::set<std::string>& folders, const std::shared_ptr<StartRun>& run,
                                    const std::function<std::optional<std::vector<FileSystemItem>>(const std::string&)>& filesInFolder);
    // The start's second half, once the cloud answered: resumes what the earlier run left.
    void resume(const CloudFolders& listed);
    // The cloud's file at a path as the start knows it: its folder's listing, or, when the cloud could not
    // be asked, the stored item the last listing or the upload's own answer left. None: the cloud has none.
    std::optional<FileSystemItem> cloudFile(const CloudFolders& folders, const std::string& cloudPath) REQUIRES(m_mutex);
    // Hands the uploads an earlier run left to the engine, with the files handed over or noted and never
    // prepared, at the paths their files have now. What the cloud is known to hold already (its answer
    // was lost with the end: HeldUploads) is dropped; a later version of its path then replaces the
    // cloud's entry. Sent again, a held one would replace the cloud's file with itself, or name a version
    // the cloud no longer has (a conflict the user would be told of). Returns the copies kept aside.
    // An upload whose file was saved again, removed or renamed over since the mount (`replaced`) is dropped
    // too: the newer change is the engine's already.
    std::size_t resumeUploads(const CloudFolders& folders, const RestoredUploadMoves::CurrentPath& currentPath,
                              const std::set<std::string>& replaced) REQUIRES(m_mutex);
    // Drops a prepared upload the cloud holds, with its version copy.
    void dropPreparedUpload(const upload::PreparedUpload& upload) REQUIRES(m_mutex);
    void removeVersionCopy(const upload::PreparedUpload& upload) REQUIRES(m_mutex);

    // Taken by every entry point (none of them runs during shutdown()) and by assemble(). What shutdown()
    // resets is guarded by it; the rest is set by assemble(), before any other thread sees this object,
    // and never changed after.
    Mutex m_mutex;
    bool m_shutDown GUARDED_BY(m_mutex) = false;
    std::vector<LogFile> m_logFiles GUARDED_BY(m_mutex);
    std::shared_ptr<SQLiteDatabase> m_database GUARDED_BY(m_mutex);
    std::shared_ptr<OVLockingGateway> m_lockingGateway GUARDED_BY(m_mutex);
    DaemonConnectionMonitor::Token m_connectionObservation GUARDED_BY(m_mutex);
    std::shared_ptr<UploadManager> m_uploadManager GUARDED_BY(m_mutex);
    std::shared_ptr<DKUploadDataProvider> m_dataProvider;
    std::shared_ptr<DaemonFuseUploading> m_uploading;
    std::shared_ptr<DaemonFuseLocking> m_locking;
    DispatchQueuePtr m_progressQueue GUARDED_BY(m_mutex);
    std::shared_ptr<OVListenersDispatcher> m_progressBus GUARDED_BY(m_mutex);
    std::unique_ptr<upload::UploadGateway> m_gateway GUARDED_BY(m_mutex);
    std::unique_ptr<DKUploadGatewayNotificationHandler> m_notificationHandler GUARDED_BY(m_mutex);
    std::shared_ptr<UploadHandOffJournal> m_handOffs GUARDED_BY(m_mutex);  // null when it could not be opened
    std::function<bool(const std::string& id)> m_preparedRecordExists GUARDED_BY(m_mutex);
    // What the earlier run left to hand over again (read before the mount, until the start resumes it),
    // and how many of its unfinished writes went to the cancelled uploads then (told at the start).
    std::vector<UploadHandOffJournal::Entry> m_leftByEarlierRun GUARDED_BY(m_mutex);
    std::size_t m_keptAtStart GUARDED_BY(m_mutex) = 0;
    bool m_uploadsStarted GUARDED_BY(m_mutex) = false;  // the start's resume ran
    std::shared_ptr<RestoredUploadMoves> m_restoredMoves;  // in front of the engine's commands
    std::filesystem::path m_cacheFolder;
    std::filesystem::path m_uploadCacheFolder;
    MetadataStorage* m_metadataDb = nullptr;  // outlives the transfers (the mount's storage)
    std::shared_ptr<Logger> m_logger;
    std::optional<CancelledUploadsFolder> m_cancelledUploads;
    InMemoryDownloadedFilesDataProvider* m_downloadedFiles = nullptr;
    std::function<void(const std::string& title, const std::string& body)> m_presentNotification;
    std::function<std::optional<std::vector<FileSystemItem>>(const std::string& folder)> m_cloudFilesInFolder;
    // The start's questions to the cloud run on this queue of the transfers' own, never on the caller's
    // (the IPC client's callbacks queue delivers the application's notifications). A task holds the queue
    // and the run, never the transfers: shutdown() ends the run, and never waits for a listing.
    DispatchQueuePtr m_startQueue;
    std::shared_ptr<StartRun> m_startRun;
};

Status RealDaemonTransfers::assemble(DaemonTransfersConfiguration c)
{
    if (!c.backendDispatcher)
        return makeUnexpected(Error::make("OrvaneDriveFS.DaemonTransfers", 1, "No backend dispatcher"));
    // Uncontended (no other thread has this object yet), and what shutdown() resets is written under it.
    MutexLock lock(m_mutex);
    auto userInfo = c.userInfo ? c.userInfo : OrvaneUserInfo::getCurrentUser();
    auto events = LogFile::make(c.logsFolder, "upload_events.log");
    auto errors = LogFile::make(c.logsFolder, "upload_errors.log");
    auto lockingLog = LogFile::make(c.logsFolder, "locking.log");
    m_logFiles = {events, errors, lockingLog};
    auto logger = c.logger ? c.logger : events.logger;

    // The upload database, brought up to date before anything uses it.
    std::error_code code;
    std::filesystem::create_directories(c.uploadDatabaseFolder, code);
    auto database = UploadDatabaseMigrator::openAndMigrate((c.uploadDatabaseFolder / UploadDatabaseMigrator::kFileName).string());
    if (!database) {
        auto error = database.error();
        error.message = "Unable to migrate Upload DB: " + error.message;
        errors.logger->critical(error.message);
        errors.flush();
        return makeUnexpected(error);
    }
    m_database = *database;

    // Locking: the gateway over the dispatcher, its statuses forwarded to the application, paused while the
    // cloud is unreachable, and the lock token on every modifying request of a file this client holds.
    std::weak_ptr<OrvaneDriveClient> weakClient = c.client;
    auto forwarder = std::make_shared<FileLocksForwarder>(
        DispatchQueue::global(),
        [weakClient](const std::string& method, const nlohmann::json& params) {
            if (auto client = weakClient.lock())
                client->callMethod(method, params, [](const nlohmann::json&) {}, [](const Error&) {});
        },
        c.driveUUID);
    const bool available = !c.connectionMonitor || c.connectionMonitor->connectionStatus().isCloudAvailable();
    m_lockingGateway = OVLockingGatewayBuilder::lockingGateway(
        c.userId, c.backendDispatcher, c.lockingProcesses ? LockingRequestExecutor::ProcessesProvider(c.lockingProcesses) : nullptr,
        forwarder, std::make_shared<LockingLogger>(lockingLog.logger), available, lockingEnvironment(),
        std::chrono::duration_cast<locking::Seconds>(c.lockingDebounceTime), c.lockingMetricsAggregator);
    if (c.lockingGatewayCreated)
        c.lockingGatewayCreated(m_lockingGateway);
    else
        c.backendDispatcher->use(std::make_shared<LockTokenBackendDispatcherMiddleware>(m_lockingGateway));
    if (c.connectionMonitor) {
        std::weak_ptr<OVLockingGateway> weakGateway = m_lockingGateway;
        m_connectionObservation = c.connectionMonitor->observeAll([weakGateway](const DaemonConnectionStatus& status) {
            if (auto gateway = weakGateway.lock())
                gateway->setConnectionAvailable(status.isCloudAvailable());
        });
    }
    m_locking = std::make_shared<DaemonFuseLocking>(m_lockingGateway, userInfo, lockingLog.logger);

    // Uploads.
    m_uploadManager = std::make_shared<UploadManager>(c.backendDispatcher, m_lockingGateway);
    DKUploadDataProvider::EventSink announce;
    if (c.listenersDispatcher)
        announce = [bus = std::weak_ptr<OVListenersDispatcher>(c.listenersDispatcher)](const upload::FileDTO& file,
                                                                                     DKUploadDataProvider::EventStatus status) {
            if (auto dispatcher = bus.lock())
                dispatcher->fireEvent(std::make_shared<OrvaneFileUploaderEvent>(file, static_cast<unsigned>(status)));
        };
    m_dataProvider = std::make_shared<DKUploadDataProvider>(std::move(announce), logger);
    m_progressQueue = DispatchQueue::createSerial("com.orvane.uploadProgressThrottle");
    // The progress throttle's timers run on a queue of their own: the daemon's main queue does not run.
    m_progressBus = OVListenersDispatcher::create(std::make_shared<DispatchQueueTimerScheduler>(m_progressQueue));
    std::weak_ptr<OrvaneDriveClient> progressClient = c.client;
    DKUploadGatewayFactory::Dependencies upload;
    upload.orvaneDriveClient = [progressClient](const std::string& method, const nlohmann::json& params,
                                                std::function<void(bool)> done) {
        auto client = progressClient.lock();
        if (!client)
            return done(false);
        client->callMethod(method, params, [done](const nlohmann::json&) { done(true); }, [done](const Error&) { done(false); });
    };
    upload.listenersDispatcher = m_progressBus;
    upload.driveUUID = c.driveUUID;

    std::string userName;
    if (auto account = userInfo->account())
        userName = account->username();
    DKUploadFinishedHandler::Collaborators finished;
    finished.metadataDb = c.metadataDb;
    finished.downloadedFiles = c.downloadedFiles;
    finished.lockingGateway = m_lockingGateway;
    finished.userName = userName;
    finished.versionUploaded = c.uploadFinished;
    finished.isLockingEnabledForPath = [userInfo](const std::string& path) { return userInfo->isLockingEnabledForPath(path); };
    finished.isFileOpenedByLockingProcess = c.isFileOpenedByLockingProcess;
    finished.lockExpired = [logger = lockingLog.logger](const std::string& path) { logger->warning("Lock expired", {{"path", path}}); };
    finished.fileAlreadyLocked = [logger = lockingLog.logger](const std::string& path, const OVFileLockOwner& owner) {
        logger->warning("File already locked", {{"path", path}, {"lockOwnerId", owner.id}});
    };
    finished.logger = logger;
    finished.storedFolderChanged = c.storedFolderChanged;
    finished.lockRequested = [weakLocking = std::weak_ptr<DaemonFuseLocking>(m_locking)](const std::string& path) {
        if (auto locking = weakLocking.lock())
            locking->track(path);
    };

    finished.landingOf = [provider = std::weak_ptr<DKUploadDataProvider>(m_dataProvider)](const std::string& landedPath,
                                                                                      const std::function<void()>& recordHere) {
        using Landing = DKUploadFinishedHandler::Collaborators::Landing;
        if (auto strong = provider.lock()) {
            if (auto landed = strong->landingOf(landedPath, recordHere))
                return std::optional<Landing>(Landing{landed->path, landed->inTheCloud});
            return std::optional<Landing>();
        }
        recordHere();
        return std::optional<Landing>();
    };
    finished.moveUploadedItem = [manager = std::weak_ptr<UploadManager>(m_uploadManager)](const std::string& source,
                                                                                      const std::string& destination) {
        auto strong = manager.lock();
        return strong && strong->moveUploadedItem(source, destination);
    };
    upload.uploadFinished = std::move(finished);
    upload.presentNotification = c.presentNotification;
    upload.presentAlert = c.presentAlert;
    upload.cachePath = c.cacheFolder;
    upload.uploadCachePath = c.uploadCacheFolder;
    upload.deprecatedUploadCachePath = c.deprecatedUploadCacheFolder;
    upload.uploadDataProvider = m_dataProvider;
    upload.uploadManager = m_uploadManager;
    upload.sqlConnection = m_database;
    upload.orvaneDriveDb = c.legacyDatabase;
    upload.userInfo = userInfo;
    upload.logger = logger;
    upload.errorsLogger = errors.logger;
    upload.eventsLogger = events.logger;
    upload.connectionMonitor = c.connectionMonitor;
    auto options = c.uploadOptions;
    // Files handed over are recorded until the engine stored them: a kill in between loses none.
    // Asked of the stored table, not of the engine's repositories, whose changes may still wait for their
    // commit: the journal forgets an entry only once its prepared record is in the file.
    auto preparedUploads = UploadRepositoryGroup(m_database).preparedUploads();
    m_preparedRecordExists = [preparedUploads](const std::string& id) {
        auto found = preparedUploads->find(id);
        return found && found->has_value();
    };
    auto journal = UploadHandOffJournal::open(c.uploadDatabaseFolder, errors.logger, m_preparedRecordExists);
    if (journal) {
        m_handOffs = *journal;
        options.commandMiddleware.push_back(m_handOffs);
    } else {
        errors.logger->error("Unable to open the upload hand-off journal", {{"error", journal.error().message}});
    }
    m_restoredMoves = std::make_shared<RestoredUploadMoves>(logger);
    options.commandMiddleware.push_back(m_restoredMoves);
    m_cacheFolder = c.cacheFolder;
    m_uploadCacheFolder = c.uploadCacheFolder;
    m_metadataDb = c.metadataDb;
    m_cloudFilesInFolder = c.cloudFilesInFolder;
    m_startQueue = DispatchQueue::createSerial("com.orvane.transfers.start");
    m_startRun = std::make_shared<StartRun>();
    {
        MutexLock runLock(m_startRun->mutex);
        m_startRun->transfers = this;
    }
    m_logger = logger;
    m_cancelledUploads.emplace(c.cancelledUploadsFolder.empty() ? DesktopFolder::cancelledUploadsPath() : c.cancelledUploadsFolder,
                               c.driveName, c.cacheFolder);
    m_downloadedFiles = c.downloadedFiles;
    m_presentNotification = c.presentNotification;
    // What the earlier run left in the journal, read before the mount serves: from the mount on, this
    // run's own opens note the files they write there, and the start's resume (which asks the cloud
    // first) must never take one of those for the earlier run's. A copy written by an open that never
    // ended is no finished file: it never replaces the cloud's version, the user finds it in the
    // cancelled uploads, moved now, while no open of this run can be writing it.
    if (m_handOffs)
        for (auto& entry : m_handOffs->pending()) {
            if (!UploadHandOffJournal::isUnreleasedWrite(entry)) {
                m_leftByEarlierRun.push_back(std::move(entry));
                continue;
            }
            bool moved = false;
            if (keepUnreleasedWrite(entry, moved))
                m_handOffs->forget(entry.id);
            m_keptAtStart += moved ? 1 : 0;
        }
    // Before the engine lists its uploads for the drive and the moves made from the mount on are tracked:
    // both take the path the file had at the end.
    followJournaledRenames(*preparedUploads);
    if (!options.presentationQueue)
        options.presentationQueue = DispatchQueue::createSerial("com.orvane.uploadPresentation");
    upload.options = std::move(options);
    m_gateway = DKUploadGatewayFactory::uploadGateway(std::move(upload));
    (void)m_gateway->commander();  // made once here, before any thread asks for it
    // What the earlier run left, before the volume is mounted: the moves made until the start follow them.
    std::set<std::string> restoredIds;
    if (auto prepared = m_gateway->repositoryGroup()->preparedUploads()->findAll())
        for (const auto& upload : *prepared)
            restoredIds.insert(upload.id);
    m_restoredMoves->track(m_gateway->repositoryGroup()->preparedUploads(), std::move(restoredIds));
    m_uploading = std::make_shared<DaemonFuseUploading>(
        *m_gateway, m_dataProvider, c.cacheFolder, logger, m_handOffs,
        [manager = std::weak_ptr<UploadManager>(m_uploadManager)](const std::string& folder,
                                                                  std::optional<std::chrono::duration<double>> within) {
            auto strong = manager.lock();
            if (!strong)
                return true;
            return within ? strong->waitForRemovedUploads(folder, *within) : !strong->hasRemovedUploads(folder);
        });
    m_notificationHandler = std::make_unique<DKUploadGatewayNotificationHandler>(*m_gateway, c.downloadedFiles, c.driveUUID);
    return {};
}

void RealDaemonTransfers::startUploading(std::function<void()> started)
{
    // The folders of what an earlier run left to resume, asked of the cloud on the start's queue, outside
    // every lock (the closes that hand files over take the transfers' lock meanwhile).
    std::set<std::string> folders;
    {
        MutexLock lock(m_mutex);
        if (!m_gateway || m_shutDown) {
            if (started)
                started();
            return;
        }
        if (auto prepared = m_gateway->repositoryGroup()->preparedUploads()->findAll())
            for (const auto& upload : *prepared)
                folders.insert(CloudPath::parent(upload.cloudPath));
        for (const auto& entry : m_leftByEarlierRun)
            folders.insert(CloudPath::parent(entry.cloudPath));
    }
    {
        MutexLock runLock(m_startRun->mutex);
        if (std::exchange(m_startRun->started, true)) {  // the start runs once
            if (started)
                started();
            return;
        }
    }
    m_startQueue->async([run = m_startRun, queue = m_startQueue, filesInFolder = m_cloudFilesInFolder,
                         folders = std::move(folders), started = std::move(started)]() mutable {
        const auto listed = askTheCloud(folders, run, filesInFolder);
        {
            MutexLock runLock(run->mutex);
            if (run->transfers)
                run->transfers->resume(listed);
        }
        if (started)
            started();
        queue.reset();  // the queue may go with its last task (it then lets its thread go)
    });
}

RealDaemonTransfers::CloudFolders RealDaemonTransfers::askTheCloud(
    const std::set<std::string>& folders, const std::shared_ptr<StartRun>& run,
    const std::function<std::optional<std::vector<FileSystemItem>>(const std::string&)>& filesInFolder)
{
    CloudFolders listed;
    if (!filesInFolder)
        return listed;
    // One deadline for all of them: a stalled service costs one time-out, not one for each folder.
    StorageCallDeadline deadline;
    for (const auto& folder : folders) {
        {
            MutexLock runLock(run->mutex);
            if (!run->transfers)
                break;
        }
        auto files = filesInFolder(folder);
        if (!files) {
            listed.emplace(upload::lowercasedPath(folder), std::nullopt);
            break;
        }
        auto& byPath = listed.emplace(upload::lowercasedPath(folder), std::map<std::string, FileSystemItem>{}).first->second;
        for (auto& file : *files)
            byPath->emplace(upload::lowercasedPath(file.path()), std::move(file));  // the first of a spelling wins
    }
    return listed;
}

void RealDaemonTransfers::resume(const CloudFolders& listed)
{
    MutexLock lock(m_mutex);
    if (!m_gateway || m_shutDown)
        return;
    std::size_t kept = 0;
    m_restoredMoves->restore(
        [&](const RestoredUploadMoves::CurrentPath& currentPath, const std::set<std::string>& replaced) NO_THREAD_SAFETY_ANALYSIS {
            kept = resumeUploads(listed, currentPath, replaced);
        });
    // Told as a cancelled upload is.
    if (kept > 0 && m_presentNotification)
        m_presentNotification(
            localizedString("SkippedFiles", "com.orvane.skippedFiles.userNotification.error.title.unableToSyncFile", "Unable to sync file."),
            localizedString("SkippedFiles", "com.orvane.skippedFiles.confirmation.message",
                            "Changes won\u2019t sync to the Cloud. Find your file on desktop in \u201cOrvane Cancelled Uploads\u201d folder."));
    m_uploadsStarted = true;
}

std::size_t RealDaemonTransfers::resumeUploads(const CloudFolders& folders, const RestoredUploadMoves::CurrentPath& currentPath,
                                               const std::set<std::string>& replaced)
{
    auto repository = m_gateway->repositoryGroup()->preparedUploads();
    auto prepared = repository->findAll();
    if (!prepared)
        m_logger->error("Unable to read the uploads to resume", {{"error", prepared.error().message}});
    const auto sends = m_handOffs ? m_handOffs->sends() : std::map<std::string, UploadHandOffJournal::Send>{};
    // The prepared ones by their time, as the engine replays them, then the files handed over or noted
    // and never prepared, oldest first.
    std::vector<upload::PreparedUpload> uploads;
    for (const auto& upload : prepared ? *prepared : std::vector<upload::PreparedUpload>{}) {
        if (!replaced.contains(upload.id)) {
            uploads.push_back(upload);
            continue;
        }
        // Its file was saved again (or removed, or renamed over) since the mount: the engine has the newer
        // change, which this older version must neither follow nor replace in the cloud.
        if (auto removed = repository->remove(upload); !removed)
            m_logger->error("Unable to drop an upload replaced by a newer change", {{"path", upload.cloudPath}, {"error", removed.error().message}});
        else
            removeVersionCopy(upload);
        m_logger->info("Not resuming an upload replaced by a newer change of its file", {{"path", upload.cloudPath}});
    }
    std::stable_sort(uploads.begin(), uploads.end(), [](const upload::PreparedUpload& a, const upload::PreparedUpload& b) {
        return a.attributes.modifiedDate < b.attributes.modifiedDate;
    });
    std::vector<HeldUploads::Version> versions;
    for (const auto& upload : uploads)
        versions.push_back({upload.id, upload.cloudPath, upload.entryId, upload.attributes.fileSize,
                            upload::secondsSince1970(upload.attributes.modifiedDate)});
    // Files an earlier run was handed, or released and noted, and whose prepared record was never
    // written: handed over again while their copy is there (the new prepare replaces a note in the
    // journal), where the copy is now. Its writes whose open never ended were kept aside before the mount.
    struct HandOff {
        UploadHandOffJournal::Entry entry;
        std::string cloudPath;  // where its file is now
    };
    std::vector<HandOff> handOffs;
    const std::size_t kept = std::exchange(m_keptAtStart, 0);
    for (const auto& entry : std::exchange(m_leftByEarlierRun, {})) {
        if (m_preparedRecordExists(entry.id)) {
            m_handOffs->forget(entry.id);
            continue;
        }
        const auto current = currentPath(entry.cloudPath);
        if (!current) {
            m_logger->info("Not resuming a file handed to upload before the last end: changed since", {{"path", entry.cloudPath}});
            m_handOffs->forget(entry.id);
            continue;
        }
        const auto& path = *current;
        auto copy = CachePaths::join(m_cacheFolder, path);
        struct stat status {};
        if (!copy || ::stat(copy->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            m_logger->info("Resuming a file handed to upload before the last end", {{"path", path}, {"present", false}});
            m_handOffs->forget(entry.id);
            continue;
        }
        versions.push_back({entry.id, path, entry.entryId, static_cast<std::int64_t>(status.st_size),
                            static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) / 1e9});
        handOffs.push_back({entry, path});
    }
    const auto decision = HeldUploads::decide(versions, sends, [&](const std::string& cloudPath) NO_THREAD_SAFETY_ANALYSIS {
        return cloudFile(folders, cloudPath);
    });

    for (auto upload : uploads) {
        if (decision.dropped.contains(upload.id)) {
            dropPreparedUpload(upload);
            continue;
        }
        // The version before it reached the cloud: this one replaces what that one made.
        if (auto replaced = decision.replacedEntries.find(upload.id); replaced != decision.replacedEntries.end()) {
            upload.entryId = replaced->second.entryId;
            upload.groupId = replaced->second.groupId;
            if (auto saved = repository->save(upload); !saved)
                m_logger->error("Unable to update an upload to resume", {{"path", upload.cloudPath}, {"error", saved.error().message}});
        }
    }
    m_gateway->startUploading();
    for (const auto& [entry, path] : handOffs) {
        const bool held = decision.dropped.contains(entry.id);
        m_logger->info("Resuming a file handed to upload before the last end", {{"path", path}, {"present", true}, {"inTheCloud", held}});
        if (!held) {
            auto groupId = entry.groupId;
            auto entryId = entry.entryId;
            if (auto replaced = decision.replacedEntries.find(entry.id); replaced != decision.replacedEntries.end())
                groupId = replaced->second.groupId, entryId = replaced->second.entryId;
            m_gateway->commander().upload(path, groupId, entryId);
        }
        m_handOffs->forget(entry.id);
    }
    // The sends of uploads that are no longer to be resumed (the ones resumed now keep theirs).
    if (m_handOffs)
        for (const auto& [id, send] : sends)
            if (decision.dropped.contains(id) || replaced.contains(id) || !m_preparedRecordExists(id))
                m_handOffs->forgetSend(id);
    return kept;
}

std::optional<FileSystemItem> RealDaemonTransfers::cloudFile(const CloudFolders& folders, const std::string& cloudPath)
{
    auto found = folders.find(upload::lowercasedPath(CloudPath::parent(cloudPath)));
    if (found != folders.end() && found->second) {
        auto item = found->second->find(upload::lowercasedPath(Unicode::precomposed(cloudPath)));
        if (item == found->second->end())
            return std::nullopt;
        return item->second;
    }
    if (!m_metadataDb)
        return std::nullopt;
    auto item = m_metadataDb->itemAtPath(cloudPath, MetadataUsageContext::finalizingUpload);
    if (!item)
        return std::nullopt;
    return *item;
}

void RealDaemonTransfers::dropPreparedUpload(const upload::PreparedUpload& upload)
{
    if (auto removed = m_gateway->repositoryGroup()->preparedUploads()->remove(upload); !removed) {
        m_logger->error("Unable to drop an upload the cloud holds already", {{"path", upload.cloudPath}, {"error", removed.error().message}});
        return;
    }
    m_logger->info("Not resuming an upload the cloud holds already", {{"path", upload.cloudPath}});
    removeVersionCopy(upload);
}

void RealDaemonTransfers::removeVersionCopy(const upload::PreparedUpload& upload)
{
    // As the engine's own end of an upload removes it: the folder named by the upload, or the file,
    // inside the engine's folder only.
    const std::filesystem::path version(upload.versionPath);
    const auto folder = version.parent_path();
    const auto target = folder.filename() == upload.id ? folder : version;
    if (!m_uploadCacheFolder.empty() && CachePaths::isUnder(m_uploadCacheFolder, target)) {
        std::error_code code;
        std::filesystem::remove_all(target, code);
    }
}

void RealDaemonTransfers::followJournaledRenames(cqrs::AnyRepository<upload::PreparedUpload>& repository)
{
    std::map<std::string, std::string> journaled;  // upload id -> its file's path in the journal
    for (const auto& entry : m_leftByEarlierRun)
        journaled.emplace(entry.id, entry.cloudPath);
    if (journaled.empty())
        return;
    auto prepared = repository.findAll();
    if (!prepared) {
        m_logger->error("Unable to read the uploads to resume", {{"error", prepared.error().message}});
        return;
    }
    for (auto upload : *prepared) {
        auto found = journaled.find(upload.id);
        if (found == journaled.end() || Unicode::precomposed(found->second) == Unicode::precomposed(upload.cloudPath))
            continue;
        auto copy = CachePaths::join(m_cacheFolder, found->second);
        struct stat status {};
        if (!copy || ::stat(copy->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        m_logger->info("Moving an upload left by the last run to the name its file was renamed to",
                       {{"path", upload.cloudPath}, {"destination", found->second}});
        // As the engine's own record of a move: a session belongs to the path it was opened for.
        upload.cloudPath = found->second;
        upload.chunkedSession.reset();
        if (auto saved = repository.save(upload); !saved)
            m_logger->error("Unable to move an upload left by the last run", {{"path", upload.cloudPath}, {"error", saved.error().message}});
    }
}

bool RealDaemonTransfers::keepUnreleasedWrite(const UploadHandOffJournal::Entry& entry, bool& moved)
{
    auto kept = m_cancelledUploads->keep(entry.cloudPath);
    if (!kept) {
        m_logger->error("Unable to keep a file whose open never ended in the cancelled uploads",
                        {{"path", entry.cloudPath}, {"error", kept.error().message}});
        return false;
    }
    moved = kept->has_value();
    m_logger->info("Keeping a file whose open never ended in the cancelled uploads",
                   {{"path", entry.cloudPath}, {"present", moved}, {"destination", moved ? (*kept)->string() : std::string()}});
    // Reads take the cloud's version again.
    if (moved && m_downloadedFiles)
        m_downloadedFiles->removeDownloadedFileWithPath(entry.cloudPath);
    return true;
}

std::optional<std::vector<std::string>> RealDaemonTransfers::recordedUploads()
{
    MutexLock lock(m_mutex);
    if (!m_database || !m_handOffs || m_shutDown || !m_gateway)
        return std::nullopt;
    // The engine's own repositories: a group made here would miss the changes still waiting for their
    // commit, and its files being uploaded (held in memory only) would always be none.
    const auto& repositories = m_gateway->repositoryGroup();
    auto prepared = repositories->preparedUploads()->findAll();
    auto uploading = repositories->uploadingFiles()->findAll();
    if (!prepared || !uploading)
        return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& upload : *prepared)
        paths.push_back(upload.cloudPath);
    for (const auto& file : *uploading)
        paths.push_back(file.path);
    for (const auto& entry : m_handOffs->pending())
        paths.push_back(entry.cloudPath);
    return paths;
}

void RealDaemonTransfers::releaseLocks(const std::vector<std::string>& paths)
{
    if (paths.empty() || !m_lockingGateway)
        return;
    // The releases not answered yet.
    struct Releases {
        explicit Releases(std::size_t count) : remaining(count) {}
        Mutex mutex;
        std::condition_variable_any answered;
        std::size_t remaining GUARDED_BY(mutex);
    };
    auto releases = std::make_shared<Releases>(paths.size());
    for (const auto& path : paths)
        m_lockingGateway->unlockFile(path, [releases](bool, std::optional<Error>) {
            MutexLock lock(releases->mutex);
            --releases->remaining;
            releases->answered.notify_all();
        });
    MutexLock lock(releases->mutex);
    releases->answered.wait_for(lock, kUnlockWait, [&]() REQUIRES(releases->mutex) { return releases->remaining == 0; });
}

void RealDaemonTransfers::shutdown()
{
    // The start's run ends first, outside the transfers' lock (its resume takes that lock under the run's).
    if (m_startRun) {
        MutexLock runLock(m_startRun->mutex);
        m_startRun->transfers = nullptr;
    }
    MutexLock lock(m_mutex);
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_uploading)
        m_uploading->stop();
    auto heldLocks = m_locking ? m_locking->stop() : std::vector<std::string>{};
    if (m_uploadManager)
        m_uploadManager->stop();
    m_notificationHandler.reset();
    if (m_gateway)
        m_gateway->drainForTesting();
    m_gateway.reset();
    releaseLocks(heldLocks);
    m_connectionObservation.reset();
    m_progressBus.reset();
    m_progressQueue.reset();
    m_uploadManager.reset();
    m_lockingGateway.reset();
    m_handOffs.reset();
    m_preparedRecordExists = nullptr;
    m_database.reset();
    for (const auto& file : m_logFiles)
        file.flush();
}

}  // namespace

std::vector<std::string> DaemonTransfers::uploadNotificationNames()
{
    return DKUploadGatewayNotificationHandler::notificationNames();
}

std::vector<FileSystemItem> DaemonTransfers::cloudFilesOfListing(const nlohmann::json& body, const std::string& folder)
{
    std::vector<FileSystemItem> files;
    if (!body.is_object())
        return files;
    for (auto& item : DKListingDataProvider::parsedListing(body, folder, std::string()).items)
        if (item.type() == FileSystemItemType::file)
            files.push_back(item);
    return files;
}

Expected<std::unique_ptr<DaemonTransfers>> DaemonTransfers::build(DaemonTransfersConfiguration configuration)
{
    auto transfers = std::make_unique<RealDaemonTransfers>();
    if (auto assembled = transfers->assemble(std::move(configuration)); !assembled) {
        transfers->shutdown();
        return makeUnexpected(assembled.error());
    }
    return std::unique_ptr<DaemonTransfers>(std::move(transfers));
}
