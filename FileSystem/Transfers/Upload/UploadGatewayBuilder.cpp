/*
 * Wires the upload engine to the daemon's database. Each SQL repository gets a driver over the one
 * shared connection, then a lock, then the AnyRepository that the group's getters return; recent
 * uploads pass through a rotating repository before the lock. With batching asked for, the three
 * SQL repositories share one write batch, whose failures and recoveries go to the shared logger.
 * uploadGateway logs the start, builds the group with batching on, wraps the connection monitor
 * and the presenter, and hands everything to the engine's gateway.
 */
#include "FileSystem/Transfers/Upload/UploadGatewayBuilder.h"

#include "CQRS/InMemoryRepository.h"
#include "FileSystem/Metadata/Repositories/RotatingRepository.h"
#include "FileSystem/Metadata/Repositories/SQLRepository.h"
#include "FileSystem/Metadata/Repositories/ThreadSafeRepository.h"
#include "FileSystem/Transfers/Upload/UploadConnectionMonitor.h"
#include "FileSystem/Transfers/Upload/UploadSQLiteModels.h"
#include "Common/Logger/Logger.h"

namespace {

template <class Row>
std::shared_ptr<SQLRepository<Row>> sqlRepository(const std::shared_ptr<SQLiteDatabase>& connection,
                                                  const std::shared_ptr<SQLiteWriteBatch>& batch)
{
    return std::make_shared<SQLRepository<Row>>(std::make_shared<SQLiteDriver<Row>>(connection), batch);
}

// M has to be named by the caller: it cannot be deduced from a pointer to a class derived from
// cqrs::Repository<M>.
template <class M>
std::shared_ptr<cqrs::AnyRepository<M>> locked(std::shared_ptr<cqrs::Repository<M>> repository)
{
    return std::make_shared<cqrs::AnyRepository<M>>(std::make_shared<ThreadSafeRepository<M>>(std::move(repository)));
}

}  // namespace

UploadRepositoryGroup::UploadRepositoryGroup(std::shared_ptr<SQLiteDatabase> connection, bool batched)
{
    if (batched)
        m_batch = SQLiteWriteBatch::create(
            connection,
            [](const Error& error, std::size_t kept) {
                // With kept at 0 nothing is held for another try, so the error stands alone; with
                // 3, say, the entry also carries that number.
                if (kept == 0)
                    Logger::sharedLogger()->error("Unable to write to the upload database", {{"error", error.message}});
                else
                    Logger::sharedLogger()->error("Unable to write to the upload database: kept to try again",
                                                  {{"error", error.message}, {"kept", kept}});
            },
            [](std::size_t count) {
                Logger::sharedLogger()->info("The upload database took the writes it had refused", {{"count", count}});
            });
    // The batch has to exist by now: each repository copies the pointer, and one built earlier
    // would hold null and commit on its own.
    m_preparedUploads = locked<upload::PreparedUpload>(sqlRepository<PreparedUploadsSQLiteModel>(connection, m_batch));
    m_skippedFiles = locked<upload::SkippedFile>(sqlRepository<SkippedFilesSQLiteModel>(connection, m_batch));
    // Older sorts before newer, which is what makes the entries kept the latest ones. The lock
    // goes around the rotation and not inside it, so that all the steps of one write are covered
    // together.
    auto recent = std::make_shared<RotatingRepository<upload::RecentUpload>>(
        kRecentUploadsMaxSize,
        [](const upload::RecentUpload& a, const upload::RecentUpload& b) { return a.timestamp < b.timestamp; },
        sqlRepository<RecentlyUploadedSQLiteModel>(connection, m_batch));
    m_recentlyUploaded = locked<upload::RecentUpload>(std::move(recent));
    m_uploadingFiles = std::make_shared<cqrs::AnyRepository<upload::UploadingFile>>(
        std::make_shared<cqrs::InMemoryRepository<upload::UploadingFile>>());
}

std::unique_ptr<upload::UploadGateway> UploadGatewayBuilder::uploadGateway(UploadGatewayBuilderParts parts)
{
    // The event logger must not be null: it is used before anything is built.
    parts.eventLogger->info("Mounting drive: setting up upload framework.", nullptr);
    // The engine's projectors write a few rows per file: a burst of them goes in one transaction.
    auto repositories = std::make_shared<UploadRepositoryGroup>(parts.sqlConnection, true);
    auto connectionMonitor = std::make_shared<UploadConnectionMonitor>(parts.connectionMonitor);
    auto presenter = std::make_shared<UploadStatusPresenterProxy>(parts.uploadPresenter);
    return std::make_unique<upload::UploadGateway>(
        parts.cachePath, parts.uploadCachePath, std::move(repositories), parts.uploadDataProvider, parts.legacyUploadDataProvider,
        parts.uploadManager, parts.checksumCalculator, parts.uploadFinishedHandler, std::move(presenter), parts.filenameValidation,
        parts.fileHeaderValidation, parts.uploadsProgressReporterEngine, parts.cloudConfigurationProvider, parts.fileManager,
        parts.logger, parts.eventLogger, std::move(connectionMonitor), parts.options);
}
