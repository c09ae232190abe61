// Assembly of the upload domain, restoring of the host's lists, and the gateway's operations.
#include "Upload/UploadGateway.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>

#include "CQRS/CommandDispatcher.h"
#include "CQRS/EventObserverMiddleware.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRS/LocalEventBus.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Upload/ChunkedUploadPolicy.h"
#include "Upload/ChunkChecksums.h"
#include "Upload/ChunkingWorker.h"
#include "Upload/UploadAggregates.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadEventStorage.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadObservers.h"
#include "Upload/UploadPaths.h"
#include "Upload/UploadPolicies.h"
#include "Upload/UploadProjectors.h"
#include "Upload/UploadSchedulingPolicy.h"
#include "Upload/UploadVersioningPolicy.h"
#include "Upload/UploadWorkers.h"
#include "Upload/UploadsProgressReporter.h"

namespace upload {
namespace {

// Writes one line per published event to the host's event log: progress at debug level, the rest at
// info level.
class LoggingMiddleware final : public cqrs::EventObserverMiddleware {
public:
    explicit LoggingMiddleware(std::shared_ptr<OVUploadLogger> logger) : m_logger(std::move(logger)) {}
    // The line is written before the event goes on, and the status of the rest of the chain is
    // returned untouched, so logging neither stops nor alters an event. A line is the kind, a
    // space and the entity id.
    Status handle(const cqrs::EventPtr& event, const Next& next) override
    {
        auto kind = event->kindName();
        auto message = std::string(kind) + " " + event->entityId();
        if (kind == UploadProgressChangedEvent::kind || kind == UploadingChunkProgressChangedEvent::kind ||
            kind == RegularUploadProgressChangedEvent::kind || kind == FileUploadProgressChangedEvent::kind)
            m_logger->debug(message, nullptr);
        else
            m_logger->info(message, nullptr);
        return next(event);
    }

private:
    // This is the host's event logger, a different object from the gateway's own m_logger, which
    // receives errors.
    std::shared_ptr<OVUploadLogger> m_logger;
};

}  // namespace

// The order of the body matters: the store and dispatcher make the domain, the observable lists
// must exist before assembleDomain gives them to the projectors, and the host's lists are restored
// last. Restoring talks to the repositories and the data provider directly and publishes nothing;
// stored versions enter the domain when startUploading publishes them.
UploadGateway::UploadGateway(std::string cachePath, std::string uploadCachePath, std::shared_ptr<RepositoryGroup> repositoryGroup,
                             std::shared_ptr<OVUploadDataProvider> uploadDataProvider,
                             std::shared_ptr<OVLegacyUploadDataProvider> legacyUploadDataProvider, std::shared_ptr<Uploader> uploader,
                             std::shared_ptr<OVChecksumCalculator> checksumCalculator,
                             std::shared_ptr<ZDUploadFinishedHandler> uploadFinishedHandler,
                             std::shared_ptr<UploadStatusPresenter> uploadStatusPresenter,
                             std::shared_ptr<OVFilenameValidation> filenameValidation,
                             std::shared_ptr<OVFileHeaderValidation> fileHeaderValidation,
                             std::shared_ptr<OVUploadsProgressReporterEngine> uploadsProgressReporterEngine,
                             std::shared_ptr<OVCloudConfigurationProvider> cloudConfigurationProvider,
                             std::shared_ptr<OVUploadFileManagerProtocol> fileManager, std::shared_ptr<OVUploadLogger> logger,
                             std::shared_ptr<OVUploadLogger> eventLogger,
                             std::shared_ptr<OVUploadConnectionStateMonitor> connectionStateMonitor, UploadGatewayOptions options)
    : m_cachePath(std::move(cachePath)), m_uploadCachePath(std::move(uploadCachePath)), m_repositoryGroup(std::move(repositoryGroup)),
      m_uploadDataProvider(std::move(uploadDataProvider)), m_legacyUploadDataProvider(std::move(legacyUploadDataProvider)),
      m_uploader(std::move(uploader)), m_checksumCalculator(std::move(checksumCalculator)),
      m_uploadFinishedHandler(std::move(uploadFinishedHandler)), m_uploadStatusPresenter(std::move(uploadStatusPresenter)),
      m_filenameValidation(std::move(filenameValidation)), m_fileHeaderValidation(std::move(fileHeaderValidation)),
      m_cloudConfigurationProvider(std::move(cloudConfigurationProvider)), m_fileManager(std::move(fileManager)),
      m_logger(std::move(logger)), m_options(options)
{
    m_eventStorage = std::make_shared<UploadEventStorage>();
    // The publishing queue is the first entry of m_queues, so a drain round begins by handing out
    // pending events before it visits the queues that receive them. It is also kept as a member
    // because the after... methods place their work behind it.
    auto publishingQueue = DispatchQueue::createSerial("com.cqrs.event-publishing");
    m_queues.push_back(publishingQueue);
    m_publishingQueue = publishingQueue;
    // The error handler lives inside the store, so it holds the logger weakly and does not prolong
    // its life. Errors that come after the logger is gone are dropped.
    std::weak_ptr<OVUploadLogger> errorLogger = m_logger;
    auto eventStore = cqrs::EventStore::create(
        std::make_shared<cqrs::LocalEventBus>(), m_eventStorage, publishingQueue,
        {std::make_shared<LoggingMiddleware>(std::move(eventLogger))}, [errorLogger](const Error& error) {
            auto logger = errorLogger.lock();
            if (!logger)
                return;
            nlohmann::json params = {{"error", debugOrLocalizedDescription(error)}};
            // A version the versioning policy cannot find is logged as a warning, told apart by
            // both domain and code, since a code alone may mean something else in another domain.
            if (error.domain == kUploadVersioningPolicyErrorDomain && error.code == kNoPreparedVersionFound)
                logger->warning("An error occurred", params);
            else
                logger->error("An error occurred", params);
        },
        /*publishOnIdleCaller=*/true);  // every observer below runs on a queue of its own
    auto dispatcher = std::make_shared<cqrs::CommandDispatcher>(std::make_shared<cqrs::LocalCommandBus>(),
                                                                m_options.commandMiddleware);
    m_domain = std::make_unique<cqrs::DomainBuilder>(eventStore, dispatcher);
    // The three lists are wrapped once and the wrappers are shared: the projectors write through
    // them and the progress reporter is built on the same objects. A projector given the plain
    // repository instead would write past the wrapper, and the reporter would not learn of the
    // change from it.
    m_skippedFiles = cqrs::observable(m_repositoryGroup->skippedFiles());
    m_recentUploads = cqrs::observable(m_repositoryGroup->recentlyUploaded());
    m_uploadingFiles = cqrs::observable(m_repositoryGroup->uploadingFiles());
    auto reporterQueue = DispatchQueue::createSerial("com.orvane.uploadProgressReporter");
    m_queues.push_back(reporterQueue);
    m_uploadsProgressReporter = UploadsProgressReporter::create(std::move(uploadsProgressReporterEngine), m_skippedFiles,
                                                                m_recentUploads, m_uploadingFiles, reporterQueue);
    assembleDomain(std::move(connectionStateMonitor));
    restoreHostLists();
}

UploadGateway::~UploadGateway()
{
    // Callbacks of a request in flight can keep a pool alive after the gateway. Emptying the pools
    // here lets go of their workers now instead of when the last such callback ends.
    for (const auto& pool : m_workerPools)
        pool->setWorkers({});
}

// Connects the parts of the domain. Observers and projectors react to events, sagas answer events
// with commands, and aggregates and worker pools take commands. The forEvent and forCommand lists
// are the wiring itself: a handler that learns a new event or command must be listed for it here
// too, or it will not receive it.
void UploadGateway::assembleDomain(std::shared_ptr<OVUploadConnectionStateMonitor> connectionStateMonitor)
{
    auto& domain = *m_domain;
    // Queues made through this helper join m_queues in the order of their creation, which is the
    // order drainForTesting visits them. A queue made in another way has to be added by hand to be
    // drained.
    auto queue = [this](const char* label) {
        auto made = DispatchQueue::createSerial(label);
        m_queues.push_back(made);
        return made;
    };
    // The pools reach the uploader weakly: a request in flight holds its callbacks, and through them the
    // dispatcher and these pools, so a strong reference would keep the domain alive after the gateway.
    std::weak_ptr<Uploader> uploader = m_uploader;
    // Pools made here are remembered so that the destructor can empty them; one created directly
    // would keep its workers.
    auto workerPool = [this](cqrs::WorkerPool::Spawner spawner) {
        auto made = cqrs::WorkerPool::create(std::move(spawner));
        m_workerPools.push_back(made);
        return made;
    };
    // The checks run at two stages. This group goes to the preparation workers, while the group
    // after it goes to the aggregate behind ValidateUploadCommand. A validator moved from one
    // group to the other therefore runs at a different time and in a different place.
    auto preparationGroup = std::make_shared<UploadValidatorGroup>(std::vector<UploadValidatorPtr>{
        std::make_shared<ParentValidator>(), std::make_shared<ContentsValidator>(m_fileHeaderValidation)});
    auto validationGroup = std::make_shared<UploadValidatorGroup>(std::vector<UploadValidatorPtr>{
        std::make_shared<VersionPathValidator>(m_fileManager), std::make_shared<FilenameValidator>(255, m_filenameValidation),
        std::make_shared<CloudFileSizeLimitValidator>(m_cloudConfigurationProvider), std::make_shared<PathValidator>(900),
        std::make_shared<ExtensionValidator>(m_cloudConfigurationProvider)});
    // One detector group is captured by both the regular and the chunked aggregate factory, so the
    // same answer from the cloud gets the same reason by either route.
    auto failureDetector = makeUploadFailureDetectorGroup();
    auto throttler = std::make_shared<UploadThrottlerGroup>(std::vector<UploadThrottlerPtr>{std::make_shared<FileSizeThrottler>()});

    // Kept as a member because afterUploadDataProviderIsTold and afterRemovalTakesEffect end on
    // this queue: being serial, it runs their work after the notifications already waiting in it.
    m_dataProviderQueue = queue("com.orvane.uploadDataProvider");
    domain.registerObserver(std::make_shared<UploadDataProviderObserver>(m_uploadDataProvider), m_dataProviderQueue)
        .forEvent<UploadFinishedEvent>()
        .forEvent<UploadStartedEvent>()
        .forEvent<UploadPreparedEvent>()
        .forEvent<UploadPreparationFailedEvent>()
        .forEvent<UploadInvalidatedEvent>()
        .forEvent<FileMovedEvent>()
        .forEvent<DirectoryMovedEvent>()
        .forEvent<FileRemovedEvent>()
        .forEvent<FileMigratedEvent>();
    // The finished handler has a queue apart from the data provider's, so slow work in it does not
    // delay what the provider is told. afterRemovalTakesEffect has to pass through this queue as
    // well, hence the member.
    m_finishedObserverQueue = queue("com.orvane.uploadFinishedObserverQueue");
    domain.registerObserver(std::make_shared<UploadFinishedObserver>(m_uploadFinishedHandler, m_fileManager, m_uploadCachePath),
                            m_finishedObserverQueue)
        .forEvent<UploadFinishedEvent>()
        .forEvent<UploadVersionRemovedEvent>();
    auto presentationQueue = m_options.presentationQueue ? m_options.presentationQueue : DispatchQueue::main();
    if (m_options.presentationQueue)
        m_queues.push_back(presentationQueue);  // the main queue runs only when the host drives it
    domain.registerObserver(std::make_shared<UploadPresenterObserver>(m_uploadStatusPresenter, m_cloudConfigurationProvider),
                            presentationQueue)
        .forEvent<UploadFinishedEvent>()
        .forEvent<UploadInvalidatedEvent>();
    // These rows are what restoreHostLists and startUploading read at the next start. The chunked
    // events are listed because a row also carries its chunked session, which the chunking workers
    // look up by id to go on with an upload.
    domain.registerProjector(std::make_shared<PreparedUploadsProjector>(), m_repositoryGroup->preparedUploads(),
                             queue("com.orvane.uploadPreparedProjectorQueue"))
        .forEvent<UploadFinishedEvent>()
        .forEvent<UploadPreparedEvent>()
        .forEvent<UploadValidatedEvent>()
        .forEvent<UploadInvalidatedEvent>()
        .forEvent<UploadVersionRemovedEvent>()
        .forEvent<UploadVersionMovedEvent>()
        .forEvent<UploadVersionChangedEvent>()
        .forEvent<ChunkedUploadSessionEstablishedEvent>()
        .forEvent<UploadingChunkSucceededEvent>()
        .forEvent<ChunkedUploadFailedEvent>()
        .forEvent<ChunkedUploadSessionExpiredEvent>();
    // FileUploadProgressChangedEvent goes to the projectors of the skipped, uploading and recent
    // lists, each on its own queue. Nothing orders the three against each other, so for a moment a
    // file may appear in two lists or in none.
    domain.registerProjector(std::make_shared<SkippedFilesProjector>(), m_skippedFiles, queue("com.orvane.skippedFilesProjector"))
        .forEvent<FileSkippedEvent>()
        .forEvent<FileMovedEvent>()
        .forEvent<FileRemovedEvent>()
        .forEvent<FileUploadProgressChangedEvent>()
        .forEvent<DirectoryMovedEvent>()
        .forEvent<DirectoryRemovedEvent>()
        .forEvent<FileMigratedEvent>();
    domain.registerProjector(std::make_shared<UploadingFilesProjector>(), m_uploadingFiles, queue("com.orvane.uploadingFilesProjector"))
        .forEvent<FileMovedEvent>()
        .forEvent<FileUploadProgressChangedEvent>()
        .forEvent<FileRemovedEvent>()
        .forEvent<FileSkippedEvent>()
        .forEvent<DirectoryMovedEvent>()
        .forEvent<DirectoryRemovedEvent>()
        .forEvent<FileMigratedEvent>();
    domain.registerProjector(std::make_shared<RecentlyUploadedProjector>(), m_recentUploads,
                             queue("com.orvane.recentlyUploadedFilesProjector"))
        .forEvent<FileMovedEvent>()
        .forEvent<FileUploadProgressChangedEvent>()
        .forEvent<FileRemovedEvent>()
        .forEvent<DirectoryMovedEvent>()
        .forEvent<DirectoryRemovedEvent>();
    domain.registerAggregateFactory<UploadDiscoveryAggregate>([](const std::string&) { return std::make_shared<UploadDiscoveryAggregate>(); })
        .forCommand<RetryUploadCommand>();
    domain.registerAggregateFactory<UploadValidationAggregate>([validationGroup](const std::string&) {
        return std::make_shared<UploadValidationAggregate>(validationGroup);
    })
        .forCommand<ValidateUploadCommand>()
        .forCommand<ReportUploadPreinvalidatedCommand>();
    // A removal takes effect on this queue first, which is why afterRemovalTakesEffect needs it as
    // a member. Events about one version arrive here in the order they were published, so the
    // policy can count on hearing of a preparation before the matching readiness.
    m_versioningQueue = queue("com.orvane.uploadVersioningQueue");
    domain.registerSaga(std::make_shared<UploadVersioningPolicy>(), m_versioningQueue)
        .forEvent<UploadInvalidatedEvent>()
        .forEvent<UploadPreparedEvent>()
        .forEvent<UploadPreparationFailedEvent>()
        .forEvent<UploadFinishedEvent>()
        .forEvent<FileRemovedEvent>()
        .forEvent<FileMovedEvent>()
        .forEvent<DirectoryRemovedEvent>()
        .forEvent<DirectoryMovedEvent>()
        .forEvent<UploadRetryRequestedEvent>()
        .forEvent<UploadVersionRestoredEvent>()
        .forEvent<UploadValidatedEvent>()
        .forEvent<UploadReadyEvent>()
        .forEvent<DelayedUploadReadyEvent>()
        .forEvent<FileMigratedEvent>()
        .forEvent<UploadCancelledEvent>()
        .forEvent<UploadCacheRoomEvent>();
    // Every preparation worker is given this same serial queue, so work that different versions
    // put on it runs one piece at a time.
    auto preparationQueue = queue("com.orvane.uploadPreparationQueue");
    domain
        .registerWorkerPool(workerPool([fileManager = m_fileManager, cachePath = m_cachePath,
                                        uploadCachePath = m_uploadCachePath, preparationGroup, throttler, preparationQueue,
                                        delay = m_options.readinessDelay](const cqrs::CommandPtr& command) -> cqrs::WorkerPtr {
            // A spawner answers null for a command that must not start a worker. Both commands
            // registered for this pool start one; in the upload pools further down the abort
            // commands do not.
            if (!command->as<PrepareUploadCommand>() && !command->as<DelayUploadCommand>())
                return nullptr;
            return std::make_shared<UploadPreparationWorker>(fileManager, cachePath, uploadCachePath, preparationGroup, throttler,
                                                             preparationQueue, delay);
        }))
        .forCommand<PrepareUploadCommand>()
        .forCommand<DelayUploadCommand>();
    domain.registerAggregateFactory<UploadPreparationAggregate>([](const std::string&) { return std::make_shared<UploadPreparationAggregate>(); })
        .forCommand<ReportUploadPreparationSuccessCommand>()
        .forCommand<ReportUploadPreparationFailureCommand>()
        .forCommand<ReportUploadReadyCommand>()
        .forCommand<ReportDelayedUploadReadyCommand>()
        .forCommand<ReportUploadCacheRoomCommand>();
    domain.registerAggregateFactory<UploadQueueAggregate>([](const std::string&) { return std::make_shared<UploadQueueAggregate>(); })
        .forCommand<PauseUploadsCommand>()
        .forCommand<ResumeUploadsCommand>();

    // Retried attempts wait out their back-off on the scheduling queue, then go through the policy again.
    auto schedulingQueue = queue("com.orvane.uploadScheduling");
    m_schedulingQueue = schedulingQueue;
    // The retry callback needs the policy, yet has to be passed to the policy's constructor. The
    // shared cell solves this: it starts empty and is filled once the policy exists, before the
    // saga is registered and can receive an event. It holds the policy weakly, as a strong pointer
    // would make the policy own itself through its callback.
    auto policyCell = std::make_shared<std::weak_ptr<UploadSchedulingPolicy>>();
    // A back-off may still be waiting when the gateway goes away. Held weakly, the dispatcher is
    // not kept alive by it, and the late callback finds nothing to lock and returns.
    std::weak_ptr<cqrs::CommandDispatcher> weakDispatcher = domain.commandDispatcher();
    auto scale = m_options.retryDelayScale;
    auto scheduling = std::make_shared<UploadSchedulingPolicy>(
        [policyCell, weakDispatcher, schedulingQueue, scale](std::chrono::milliseconds delay, const std::string& id, std::int64_t attempt) {
            // The product is cut to whole milliseconds: with a scale of 0.5, a delay of 1500 ms
            // becomes 750, and one of 1 ms becomes 0.
            auto scaled = std::chrono::milliseconds(static_cast<std::int64_t>(static_cast<double>(delay.count()) * scale));
            schedulingQueue->after(scaled, [policyCell, weakDispatcher, id, attempt] {
                auto policy = policyCell->lock();
                auto dispatcher = weakDispatcher.lock();
                if (!policy || !dispatcher)
                    return;
                // The attempt number travels with the id, so the policy is asked about the attempt
                // that was put off and not just the upload. The commands form a sequence, and one
                // that fails keeps those after it from being sent.
                for (const auto& command : policy->retryDue(id, attempt))
                    if (!dispatcher->perform(command))
                        break;
            });
        },
        nullptr,
        [uploader](const UploadSchedulingPolicy::StrayItem& item) {
            // With the uploader already gone the removal is skipped, and the item stays where it
            // is.
            if (auto strong = uploader.lock())
                strong->removeUploadedItem(item.cloudPath, item.entryId);
        },
        UploadSchedulingPolicy::MoveWatch{
            [provider = std::weak_ptr<OVUploadDataProvider>(m_uploadDataProvider)](const std::string& path) {
                // When the provider no longer exists the answer is false, so the policy does not
                // wait for a move whose end nobody could report.
                auto strong = provider.lock();
                return strong && strong->isCloudMoveUnderWay(path);
            },
            [provider = std::weak_ptr<OVUploadDataProvider>(m_uploadDataProvider)](const std::string& source) {
                if (auto strong = provider.lock())
                    strong->cloudMoveReached(source);
            }});
    *policyCell = scheduling;
    domain.registerSaga(scheduling, schedulingQueue)
        .forEvent<UploadEnqueuedEvent>()
        .forEvent<UploadSuceededEvent>()
        .forEvent<UploadFailedEvent>()
        .forEvent<UploadAbortedEvent>()
        .forEvent<FileRemovedEvent>()
        .forEvent<FileMovedEvent>()
        .forEvent<DirectoryMovedEvent>()
        .forEvent<DirectoryRemovedEvent>()
        .forEvent<UploadsPausedEvent>()
        .forEvent<UploadsResumedEvent>()
        .forEvent<UploadVersionRemovedEvent>()
        .forEvent<UploadVersionMovedEvent>();
    m_schedulingPolicy = scheduling;
    domain.registerAggregateFactory<UploadStatusAggregate>([](const std::string&) { return std::make_shared<UploadStatusAggregate>(); })
        .forCommand<EnqueueUploadCommand>()
        .forCommand<StartUploadCommand>()
        .forCommand<ReportUploadProgressCommand>()
        .forCommand<ReportUploadFailedCommand>()
        .forCommand<ReportUploadSuceededCommand>()
        .forCommand<ReportUploadFinishedCommand>()
        .forCommand<AbortUploadCommand>()
        .forCommand<CancelUploadCommand>()
        .forCommand<RemoveUploadVersionCommand>()
        .forCommand<MoveUploadVersionCommand>()
        .forCommand<ChangeUploadVersionCommand>();
    // Running on the scheduling queue keeps the choice of method in step with the scheduling
    // policy. The connection monitor is moved into this policy, so code added below must not use
    // the parameter.
    domain.registerSaga(std::make_shared<UploadMethodPolicy>(m_cloudConfigurationProvider, std::move(connectionStateMonitor)), schedulingQueue)
        .forEvent<UploadStartedEvent>();
    domain
        .registerWorkerPool(workerPool([weakUploader = uploader](const cqrs::CommandPtr& command) -> cqrs::WorkerPtr {
            // AbortRegularUploadCommand is registered so that it reaches the pool, but it never
            // creates a worker: an abort with no upload running must not begin one. Once the
            // uploader is released, start commands create none either.
            auto uploader = weakUploader.lock();
            if (!command->as<StartRegularUploadCommand>() || !uploader)
                return nullptr;
            return std::make_shared<UploadWorker>(std::move(uploader));
        }))
        .forCommand<StartRegularUploadCommand>()
        .forCommand<AbortRegularUploadCommand>();
    // The scheduling policy is not registered for these route-specific events. It learns of
    // success or failure through UploadSuceededEvent and UploadFailedEvent, so regular and chunked
    // uploads look alike to it. UploadAbortedEvent goes to both route policies, and each has to
    // cope with aborts of uploads that took the other route.
    domain.registerSaga(std::make_shared<RegularUploadPolicy>(), queue("com.orvane.regularUpload"))
        .forEvent<RegularUploadSuceededEvent>()
        .forEvent<RegularUploadFailedEvent>()
        .forEvent<RegularUploadProgressChangedEvent>()
        .forEvent<UploadAbortedEvent>();
    domain.registerAggregateFactory<RegularUploadAggregate>([failureDetector](const std::string&) {
        return std::make_shared<RegularUploadAggregate>(failureDetector);
    })
        .forCommand<ReportRegularUploadSuceededCommand>()
        .forCommand<ReportRegularUploadFailedCommand>()
        .forCommand<ReportRegularUploadProgressCommand>();
    // The chunk checksums of a large version file are worked out while its upload waits to be ready.
    auto checksumsAhead = std::make_shared<ChunkChecksums>(
        m_checksumCalculator, DispatchQueue::createConcurrent("com.orvane.upload.chunkChecksums", kChunkPreparationWidth));
    // The checksums object given to this observer is the one the chunking workers receive below,
    // and that sharing lets a worker use results begun at preparation. Its concurrent queue is not
    // in m_queues, so drainForTesting does not wait for checksums under way.
    domain.registerObserver(std::make_shared<ChunkChecksumsStarter>(checksumsAhead, m_cloudConfigurationProvider),
                            queue("com.orvane.upload.chunkChecksumsStarter"))
        .forEvent<UploadPreparedEvent>();
    domain
        .registerWorkerPool(workerPool([provider = m_cloudConfigurationProvider, checksum = m_checksumCalculator,
                                        fileManager = m_fileManager, preparedUploads = m_repositoryGroup->preparedUploads(),
                                        checksumsAhead,
                                        logger = m_logger,
                                        // Chunks of every upload are copied and checksummed here, a few at
                                        // once, while the chunks before them are sent.
                                        preparation = DispatchQueue::createConcurrent("com.orvane.upload.chunkPreparation",
                                                                                      kChunkPreparationWidth)](
                                           const cqrs::CommandPtr& command) -> cqrs::WorkerPtr {
            // The prepare, finish and remove commands belong to a chunked upload that is already
            // running, so they reach the pool without creating a worker.
            if (!command->as<StartChunkedUploadCommand>())
                return nullptr;
            // The size is read whenever a worker is created, so a changed configuration applies
            // from the next chunked upload on, while a running worker keeps the size it was given.
            // Zero or a negative value is replaced by kDefaultChunkSize below.
            auto chunkSize = configurationInteger(provider->cloudConfiguration(), "RecommendedChunkSize", kDefaultChunkSize);
            // Two layers are unpacked: the read itself may fail, and a successful read may find no
            // row. Both give no session, as does a row without one, but a failed read is logged
            // too. To the worker a failed read thus looks the same as an upload that has no stored
            // session.
            auto lookup = [preparedUploads, logger](const std::string& id) -> std::optional<ChunkedUploadSession> {
                auto row = preparedUploads->find(id);
                if (!row) {
                    logger->error("Unable to read the stored chunked session: " + debugOrLocalizedDescription(row.error()), nullptr);
                    return std::nullopt;
                }
                return *row ? (*row)->chunkedSession : std::nullopt;
            };
            return std::make_shared<ChunkingWorker>(chunkSize > 0 ? chunkSize : kDefaultChunkSize, checksum, fileManager, lookup,
                                                    preparation, checksumsAhead);
        }))
        .forCommand<StartChunkedUploadCommand>()
        .forCommand<PrepareChunkCommand>()
        .forCommand<FinishChunkedUploadCommand>()
        .forCommand<RemoveChunkCommand>();
    domain
        .registerWorkerPool(workerPool([weakUploader = uploader](const cqrs::CommandPtr& command) -> cqrs::WorkerPtr {
            auto uploader = weakUploader.lock();
            // The rule of the regular pool holds here too: the abort command creates no worker,
            // and neither does a chunk command after the uploader is gone.
            if (!command->as<UploadChunkCommand>() || !uploader)
                return nullptr;
            return std::make_shared<ChunkedUploadWorker>(std::move(uploader));
        }))
        .forCommand<UploadChunkCommand>()
        .forCommand<AbortChunkedUploadCommand>();
    domain.registerSaga(std::make_shared<ChunkedUploadPolicy>(4), queue("com.orvane.chunkedUpload"))
        .forEvent<ChunkedUploadStartedEvent>()
        .forEvent<ChunkedUploadSessionEstablishedEvent>()
        .forEvent<ChunkedUploadSessionExpiredEvent>()
        .forEvent<UploadingChunkSucceededEvent>()
        .forEvent<UploadingChunkProgressChangedEvent>()
        .forEvent<PreparingChunkSucceededEvent>()
        .forEvent<ChunkedUploadFailedEvent>()
        .forEvent<ChunkedUploadSucceededEvent>()
        .forEvent<UploadAbortedEvent>();
    domain.registerAggregateFactory<ChunkedUploadAggregate>([failureDetector](const std::string&) {
        return std::make_shared<ChunkedUploadAggregate>(failureDetector);
    })
        .forCommand<ReportChunksMetadataCommand>()
        .forCommand<ReportChunkPreparedCommand>()
        .forCommand<ReportChunkPreparationFailureCommand>()
        .forCommand<ReportChunkUploadSucceededCommand>()
        .forCommand<ReportChunkUploadProgressCommand>()
        .forCommand<ReportChunkUploadFailureCommand>()
        .forCommand<ReportChunksMetadataPreparationFailureCommand>();
    // Events about single versions enter here, and the aggregate registered next takes the
    // commands about whole files. The skipped, uploading and recent lists are fed with file
    // events, so this step lies between a version's progress and what those lists show.
    domain.registerSaga(std::make_shared<LocalFileStatusPolicy>(), queue("com.orvane.localFileStatusQueue"))
        .forEvent<UploadFinishedEvent>()
        .forEvent<UploadInvalidatedEvent>()
        .forEvent<UploadPreparationFailedEvent>()
        .forEvent<UploadProgressChangedEvent>()
        .forEvent<UploadPreparedEvent>()
        .forEvent<UploadValidatedEvent>()
        .forEvent<UploadStartedEvent>();
    domain.registerAggregateFactory<LocalFileStatusAggregate>([](const std::string&) { return std::make_shared<LocalFileStatusAggregate>(); })
        .forCommand<ReportFileUploadFailureCommand>()
        .forCommand<ReportFileUploadProgressCommand>()
        .forCommand<RemoveFileCommand>()
        .forCommand<MoveFileCommand>()
        .forCommand<MoveDirectoryCommand>()
        .forCommand<MigrateFileCommand>();
}

// Legacy uploads are saved as prepared rows first, so that the list read after them already
// contains them. The host is then told of the files waiting and, last, of the files that failed.
void UploadGateway::restoreHostLists()
{
    for (const auto& legacy : m_legacyUploadDataProvider->fetchLegacyUploadData()) {
        if (!legacy.versionPath)
            continue;
        // A legacy entry whose version file yields no attributes cannot be sent and is passed
        // over.
        auto attributes = fileAttributes(*legacy.versionPath, *m_fileManager);
        if (!attributes)
            continue;
        // A new id is made because the legacy data brings none. With the status ready, the row is
        // later published by startUploading as both prepared and ready, just like one stored by
        // this domain.
        PreparedUpload prepared{makeUUIDString(), precomposedPath(legacy.path), *legacy.versionPath, *attributes,
                                legacy.groupId, legacy.entryId, PreparedUploadStatus::ready};
        if (auto saved = m_repositoryGroup->preparedUploads()->save(prepared); !saved)
            m_logger->error("Unable to save migrated upload: " + debugOrLocalizedDescription(saved.error()), nullptr);
    }
    auto prepared = m_repositoryGroup->preparedUploads()->findAll();
    // The skipped files below take their attributes from this list, so when it cannot be read they
    // are not reported either.
    if (!prepared) {
        m_logger->error("Unable to restore prepared uploads: " + debugOrLocalizedDescription(prepared.error()), nullptr);
        return;
    }
    // Failed versions are not announced as created; their files are reported as failed from the
    // skipped list instead.
    for (const auto& upload : *prepared)
        if (upload.status != PreparedUploadStatus::failed)
            m_uploadDataProvider->fileUploadCreated(FileDTO::make(std::string(), std::string(), upload.cloudPath, std::string(), upload.attributes));
    auto skipped = m_repositoryGroup->skippedFiles()->findAll();
    if (!skipped) {
        m_logger->error("Unable to restore prepared uploads: " + debugOrLocalizedDescription(skipped.error()), nullptr);
        return;
    }
    for (const auto& file : *skipped) {
        // Paths are compared without regard to case, so "/Docs/A.txt" finds "/docs/a.txt". With
        // several versions of one path, the first in the repository's order lends its attributes.
        // A skipped file without a prepared row is still reported, with attributes made from an
        // empty dictionary.
        auto match = std::find_if(prepared->begin(), prepared->end(),
                                  [&](const PreparedUpload& upload) { return equalIgnoringCase(upload.cloudPath, file.path); });
        auto attributes = match != prepared->end() ? match->attributes : FileAttributes::fromDictionary({});
        m_uploadDataProvider->fileUploadFailed(FileDTO::make(std::string(), std::string(), file.path, std::string(), attributes));
    }
}

UploadCommander& UploadGateway::commander()
{
    if (!m_commander)
        m_commander = std::make_shared<UploadCommander>(m_domain->commandDispatcher(), m_logger);
    return *m_commander;
}

// A reference obtained from commander() before this call belongs to the replaced object and may
// dangle, so the replacement should come before the first use. After null is set, the next
// commander() call builds the default one again.
void UploadGateway::setCommander(std::shared_ptr<UploadCommander> commander) { m_commander = std::move(commander); }

// Feeds the stored versions back into the domain as events, so that they take the same path as
// newly prepared ones. If the rows cannot be read, the failure is logged and nothing is published.
void UploadGateway::startUploading()
{
    auto prepared = m_repositoryGroup->preparedUploads()->findAll();
    if (!prepared) {
        m_logger->error("Unable to fetch prepared uploads: " + debugOrLocalizedDescription(prepared.error()), nullptr);
        return;
    }
    // The copy is sorted while the original keeps the repository's order, which is needed again to
    // line up the versions of each path.
    auto uploads = *prepared;
    std::stable_sort(uploads.begin(), uploads.end(),
                     [](const PreparedUpload& a, const PreparedUpload& b) { return a.attributes.modifiedDate < b.attributes.modifiedDate; });
    // The files oldest first, but the versions of one path in the order the repository answers them, the
    // order they were prepared in: that is the order they were listed and sent in. A version's file date
    // is no guide to it: two programs saving one file through temporary names of their own may rename the
    // older file over the name last, and the cloud must end with it, as the drive does.
    std::map<std::string, std::deque<PreparedUpload>> byPath;
    for (const auto& upload : *prepared)
        byPath[lowercasedPath(upload.cloudPath)].push_back(upload);
    // The sort decides which path each slot belongs to, and the slot is then filled with that
    // path's next version in stored order. Stored as A1 (date 5), B (date 3), A2 (date 1), the
    // sort gives A2, B, A1, and this loop makes it A1, B, A2. The deque cannot be empty here, as
    // both lists hold the same rows under the same lowercased key.
    for (auto& upload : uploads) {
        auto& versions = byPath[lowercasedPath(upload.cloudPath)];
        upload = std::move(versions.front());
        versions.pop_front();
    }
    const auto& store = m_domain->eventStore();
    for (const auto& upload : uploads) {
        // A failed version is made known without being sent: of the handlers registered here, just
        // the versioning policy listens for this event, and no readiness follows it.
        if (upload.status == PreparedUploadStatus::failed) {
            UploadVersionRestoredEvent restored;
            restored.id = upload.id, restored.cloudPath = upload.cloudPath, restored.versionPath = upload.versionPath;
            restored.groupId = upload.groupId, restored.entryId = upload.entryId, restored.attributes = upload.attributes;
            store->publish(std::move(restored));
            continue;
        }
        // The prepared event has to come first. The ready event carries just an id and a date, so
        // its receivers depend on the earlier one for the paths, group, entry and attributes.
        UploadPreparedEvent preparedEvent;
        preparedEvent.id = upload.id, preparedEvent.cloudPath = upload.cloudPath, preparedEvent.versionPath = upload.versionPath;
        preparedEvent.groupId = upload.groupId, preparedEvent.entryId = upload.entryId, preparedEvent.attributes = upload.attributes;
        store->publish(std::move(preparedEvent));
        UploadReadyEvent ready;
        ready.id = upload.id, ready.modifiedDate = upload.attributes.modifiedDate;
        store->publish(std::move(ready));
    }
}

void UploadGateway::synchronizeInitialState() { m_uploadsProgressReporter->reportInitialProgress(); }

// Returns at once; the work runs later on the data provider's queue, not on the caller's thread.
void UploadGateway::afterUploadDataProviderIsTold(std::function<void()> work)
{
    // The store hands each published event to the observers' queues on its publishing queue, in order:
    // behind what it has now, and then behind what the provider's queue holds then.
    m_publishingQueue->async([queue = m_dataProviderQueue, work = std::move(work)]() mutable { queue->async(std::move(work)); });
}

void UploadGateway::afterRemovalTakesEffect(std::function<void()> work)
{
    // The removal reaches the versioning queue behind what the store has now, and the removals of the
    // versions it stops (one starting as it came among them) reach the scheduling queue behind that; the
    // ends the scheduling policy reported before them are published from there, and reach the observers'
    // queues behind that.
    auto publishing = m_publishingQueue;
    // This is the second half of the way. In full, the work passes publishing, versioning,
    // publishing, scheduling, publishing, finished and provider queue, and runs on the last. The
    // publishing queue returns between the others because events published by one handler must be
    // handed out before the next queue can hold them; leaving out a hop would let the work
    // overtake them. The lambdas capture the queues and not the gateway, so a chain under way does
    // not depend on it.
    auto afterScheduling = [publishing, scheduling = m_schedulingQueue, finished = m_finishedObserverQueue,
                            provider = m_dataProviderQueue](std::function<void()> work) {
        publishing->async([publishing, scheduling, finished, provider, work = std::move(work)]() mutable {
            scheduling->async([publishing, finished, provider, work = std::move(work)]() mutable {
                publishing->async([finished, provider, work = std::move(work)]() mutable {
                    finished->async([provider, work = std::move(work)]() mutable { provider->async(std::move(work)); });
                });
            });
        });
    };
    publishing->async([versioning = m_versioningQueue, afterScheduling, work = std::move(work)]() mutable {
        versioning->async([afterScheduling, work = std::move(work)]() mutable { afterScheduling(std::move(work)); });
    });
}

// A list that cannot be read counts as no recent upload and is not logged, so false does not prove
// that the file was not uploaded. The same holds for the root path variant.
bool UploadGateway::wasRecentlyUploadedAtPath(const std::string& path)
{
    auto recent = m_repositoryGroup->recentlyUploaded()->findAll();
    if (!recent)
        return false;
    return std::any_of(recent->begin(), recent->end(), [&](const RecentUpload& row) { return equalIgnoringCase(row.path, path); });
}

bool UploadGateway::wasRecentlyUploadedAtRootPath(const std::string& rootPath)
{
    auto recent = m_repositoryGroup->recentlyUploaded()->findAll();
    if (!recent)
        return false;
    return std::any_of(recent->begin(), recent->end(),
                       [&](const RecentUpload& row) { return hasCaseInsensitivePathPrefix(row.path, rootPath); });
}

// An empty sync returns once the work queued before it on that serial queue is done. It must be
// called from outside these queues, since it waits for each of them. Retries still in their
// back-off and work on the concurrent checksum and chunk queues are not waited for.
void UploadGateway::drainForTesting()
{
    // Several rounds: draining one queue may publish events that reach queues already drained.
    for (int round = 0; round < 4; ++round)
        for (const auto& queue : m_queues)
            queue->sync([] {});
}

std::size_t UploadGateway::storedEventCountForTesting()
{
    std::size_t count = 0;
    // The count is read on the storage queue, behind the writes already waiting there, so it
    // cannot catch the storage halfway through a change. As sync waits for the block, capturing
    // the local by reference is valid.
    m_domain->eventStore()->eventStorageQueue()->sync([&] { count = m_eventStorage->storedEventCount(); });
    return count;
}

}  // namespace upload
