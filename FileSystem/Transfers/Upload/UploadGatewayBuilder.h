// Builds the daemon's upload gateway: the four repositories of the engine over the daemon's upload
// database (prepared uploads, skipped files and, bounded to the 20 latest, recent uploads; the files
// being uploaded in memory only), the connection and presenter adapters, and the engine's gateway.
#pragma once

#include <memory>
#include <string>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Metadata/Repositories/SQLiteWriteBatch.h"
#include "FileSystem/Transfers/DaemonConnectionMonitor.h"
#include "FileSystem/Transfers/Upload/DKUploadPresenter.h"
#include "Upload/UploadGateway.h"

// The engine's repositories. Each is safe to use from several engine queues at once: the SQL ones are
// wrapped in a lock, the in-memory one has its own.
class UploadRepositoryGroup final : public upload::RepositoryGroup {
public:
    static constexpr std::int64_t kRecentUploadsMaxSize = 20;

    // connection: the daemon's migrated upload database (opened as a shared connection). batched: the
    // writes of the three SQL repositories are committed together (SQLiteWriteBatch), a burst of them in
    // one transaction; only one group of a connection may batch, and it alone writes through it.
    explicit UploadRepositoryGroup(std::shared_ptr<SQLiteDatabase> connection, bool batched = false);

    std::shared_ptr<cqrs::AnyRepository<upload::PreparedUpload>> preparedUploads() override { return m_preparedUploads; }
    std::shared_ptr<cqrs::AnyRepository<upload::SkippedFile>> skippedFiles() override { return m_skippedFiles; }
    std::shared_ptr<cqrs::AnyRepository<upload::RecentUpload>> recentlyUploaded() override { return m_recentlyUploaded; }
    std::shared_ptr<cqrs::AnyRepository<upload::UploadingFile>> uploadingFiles() override { return m_uploadingFiles; }

private:
    // Set once in the constructor.
    std::shared_ptr<SQLiteWriteBatch> m_batch;  // null: each write commits on its own
    std::shared_ptr<cqrs::AnyRepository<upload::PreparedUpload>> m_preparedUploads;
    std::shared_ptr<cqrs::AnyRepository<upload::SkippedFile>> m_skippedFiles;
    std::shared_ptr<cqrs::AnyRepository<upload::RecentUpload>> m_recentlyUploaded;
    std::shared_ptr<cqrs::AnyRepository<upload::UploadingFile>> m_uploadingFiles;
};

struct UploadGatewayBuilderParts {
    std::string cachePath;
    std::string uploadCachePath;
    std::shared_ptr<SQLiteDatabase> sqlConnection;
    std::shared_ptr<upload::OVUploadDataProvider> uploadDataProvider;
    std::shared_ptr<upload::OVLegacyUploadDataProvider> legacyUploadDataProvider;
    std::shared_ptr<upload::Uploader> uploadManager;
    std::shared_ptr<upload::OVChecksumCalculator> checksumCalculator;
    std::shared_ptr<upload::ZDUploadFinishedHandler> uploadFinishedHandler;
    std::shared_ptr<DKUploadPresenter> uploadPresenter;
    std::shared_ptr<upload::OVFilenameValidation> filenameValidation;
    std::shared_ptr<upload::OVFileHeaderValidation> fileHeaderValidation;
    std::shared_ptr<upload::OVUploadsProgressReporterEngine> uploadsProgressReporterEngine;
    std::shared_ptr<upload::OVCloudConfigurationProvider> cloudConfigurationProvider;
    std::shared_ptr<upload::OVUploadFileManagerProtocol> fileManager;
    std::shared_ptr<upload::OVUploadLogger> logger;       // "upload_errors.log"
    std::shared_ptr<upload::OVUploadLogger> eventLogger;  // "upload_events.log"
    std::shared_ptr<DaemonConnectionMonitor> connectionMonitor;
    upload::UploadGatewayOptions options;
};

class UploadGatewayBuilder {
public:
    // Writes "Mounting drive: setting up upload framework." to the event log, then builds. Runs on the
    // mounting thread; cannot fail (the repositories' later errors are the engine's to handle).
    static std::unique_ptr<upload::UploadGateway> uploadGateway(UploadGatewayBuilderParts parts);
};
