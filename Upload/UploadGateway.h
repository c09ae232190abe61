// The one object through which the host uses the upload engine: it assembles the upload domain on
// CQRSKit (event store, dispatcher, every aggregate, saga, observer, projector and worker pool on its
// own serial queue), restores the host's lists at construction, and offers the commander,
// startUploading() (replays the stored prepared uploads) and the recent-upload queries.
//
// Lifetime: built once per host process; the host's collaborators must outlive it. Construction runs
// entirely on the calling thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "CQRS/DomainBuilder.h"
#include "CQRS/ObservableRepository.h"
#include "Upload/UploadCommander.h"
#include "Upload/UploadHostInterfaces.h"
#include "Upload/UploadPreparationWorker.h"

namespace upload {

class UploadEventStorage;
class UploadSchedulingPolicy;
class UploadsProgressReporter;

// Timing knobs a host or test may shorten; the defaults are the engine's.
struct UploadGatewayOptions {
    std::chrono::milliseconds readinessDelay = UploadPreparationWorker::kReadinessDelay;
    // Scales the back-off before a retried attempt (1.0 = the engine's; tests use less).
    double retryDelayScale = 1.0;
    // Middleware in front of every command (the engine itself installs none); for measurements.
    cqrs::CommandHandlerMiddlewareList commandMiddleware;
    // Where the status presenter is called; none means the main queue (DispatchQueue::main()), which
    // the host drives.
    DispatchQueuePtr presentationQueue;
};

// Thread-safe: the operations take no lock and may be called from the host's threads; commander() is
// created on first read from one context.
class UploadGateway {
public:
    UploadGateway(std::string cachePath, std::string uploadCachePath, std::shared_ptr<RepositoryGroup> repositoryGroup,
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
                  std::shared_ptr<OVUploadLogger> eventLogger, std::shared_ptr<OVUploadConnectionStateMonitor> connectionStateMonitor,
                  UploadGatewayOptions options = {});
    ~UploadGateway();
    UploadGateway(const UploadGateway&) = delete;
    UploadGateway& operator=(const UploadGateway&) = delete;

    UploadCommander& commander();
    void setCommander(std::shared_ptr<UploadCommander> commander);
    // Publishes the stored prepared uploads into the domain, oldest first.
    void startUploading();
    void synchronizeInitialState();
    // Runs `work` (on an engine queue) once the host's upload data provider has been told every event
    // published so far: a file handed over counts as uploading with the host from the hand-over until
    // the provider has its item, never in between.
    void afterUploadDataProviderIsTold(std::function<void()> work);
    // Runs `work` (on an engine queue) once a removal published so far has taken effect: the versioning
    // policy has had it, the scheduling policy has had it and the removals of the versions it stopped
    // (a running one is being stopped), every upload end reported before them has reached the host's
    // finished handler (a success the service answered just before the removal is recorded), and the
    // data provider has been told all of it.
    void afterRemovalTakesEffect(std::function<void()> work);
    bool wasRecentlyUploadedAtPath(const std::string& path);
    bool wasRecentlyUploadedAtRootPath(const std::string& rootPath);

    const cqrs::DomainBuilder& domain() const { return *m_domain; }
    // The engine's repositories, as the engine holds them (written or queued changes included).
    const std::shared_ptr<RepositoryGroup>& repositoryGroup() const { return m_repositoryGroup; }
    // Waits until every event published so far has been handed to its observers' queues, then until
    // those queues and the preparation queue have run what they had; for tests and the benchmark.
    void drainForTesting();
    std::size_t storedEventCountForTesting();

private:
    void assembleDomain(std::shared_ptr<OVUploadConnectionStateMonitor> connectionStateMonitor);
    void restoreHostLists();

    // Set once in the constructor.
    std::string m_cachePath;
    std::string m_uploadCachePath;
    std::shared_ptr<RepositoryGroup> m_repositoryGroup;
    std::shared_ptr<OVUploadDataProvider> m_uploadDataProvider;
    std::shared_ptr<OVLegacyUploadDataProvider> m_legacyUploadDataProvider;
    std::shared_ptr<Uploader> m_uploader;
    std::shared_ptr<OVChecksumCalculator> m_checksumCalculator;
    std::shared_ptr<ZDUploadFinishedHandler> m_uploadFinishedHandler;
    std::shared_ptr<UploadStatusPresenter> m_uploadStatusPresenter;
    std::shared_ptr<OVFilenameValidation> m_filenameValidation;
    std::shared_ptr<OVFileHeaderValidation> m_fileHeaderValidation;
    std::shared_ptr<OVCloudConfigurationProvider> m_cloudConfigurationProvider;
    std::shared_ptr<OVUploadFileManagerProtocol> m_fileManager;
    std::shared_ptr<OVUploadLogger> m_logger;
    UploadGatewayOptions m_options;
    std::shared_ptr<UploadEventStorage> m_eventStorage;
    std::unique_ptr<cqrs::DomainBuilder> m_domain;
    std::shared_ptr<cqrs::ObservableRepository<cqrs::AnyRepository<SkippedFile>>> m_skippedFiles;
    std::shared_ptr<cqrs::ObservableRepository<cqrs::AnyRepository<RecentUpload>>> m_recentUploads;
    std::shared_ptr<cqrs::ObservableRepository<cqrs::AnyRepository<UploadingFile>>> m_uploadingFiles;
    std::shared_ptr<UploadsProgressReporter> m_uploadsProgressReporter;
    std::vector<DispatchQueuePtr> m_queues;  // every queue the domain runs on, for draining
    DispatchQueuePtr m_publishingQueue;      // the event store's
    DispatchQueuePtr m_dataProviderQueue;    // the upload data provider observer's
    DispatchQueuePtr m_finishedObserverQueue;  // the upload-finished observer's
    DispatchQueuePtr m_schedulingQueue;      // the scheduling and method policies'
    DispatchQueuePtr m_versioningQueue;      // the versioning policy's
    // A live worker holds its publisher and through it the dispatcher, the bus and its own pool: the
    // destructor retires the workers so that requests still in flight do not keep the domain alive.
    std::vector<cqrs::WorkerPoolPtr> m_workerPools;
    std::shared_ptr<UploadSchedulingPolicy> m_schedulingPolicy;
    std::shared_ptr<UploadCommander> m_commander;
};

}  // namespace upload
