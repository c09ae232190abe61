#include "FileSystem/ReadPath/Download/OVDownloadGatewayBuilder.h"

#include "Common/Logger/DKLogger.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/ReadPath/Cache/FileSystemMergingChunkStorageEngine.h"
#include "FileSystem/ReadPath/Download/ChunkedDownloader.h"
#include "FileSystem/ReadPath/Download/FilesDownloader.h"
#include "Modules/Download/Public/Storage/MergingChunkStorage.h"

namespace {

// The engine's log lines go to the daemon's shared logger.
class SharedDownloadLogger final : public download::DownloadLogger {
public:
    void debug(const std::string& message, const nlohmann::json& params, const char* file, const char* function, int line) override
    {
        log(message, DKLoggerLevelDebug, params, file, function, line);
    }
    void info(const std::string& message, const nlohmann::json& params, const char* file, const char* function, int line) override
    {
        log(message, DKLoggerLevelInfo, params, file, function, line);
    }
    void warning(const std::string& message, const nlohmann::json& params, const char* file, const char* function, int line) override
    {
        log(message, DKLoggerLevelWarning, params, file, function, line);
    }
    void error(const std::string& message, const nlohmann::json& params, const char* file, const char* function, int line) override
    {
        log(message, DKLoggerLevelError, params, file, function, line);
    }
    bool takesDebugLines() const override { return DKLogger::globalLogLevel() >= DKLoggerLevelDebug; }

private:
    static void log(const std::string& message, int level, const nlohmann::json& params, const char* file,
                    const char* function, int line)
    {
        if (DKLogger::globalLogLevel() >= level)
            DKLogger::sharedInstance()->logMessage(message, level, params, file, function, line);
    }
};

}  // namespace

Expected<ReadPath> OVDownloadGatewayBuilder::downloadGateway(std::int64_t minimalChunkSize,
                                                             std::shared_ptr<download::ChunkSizeSpecifier> chunkSizeSpecifier,
                                                             const std::filesystem::path& cachePath,
                                                             std::shared_ptr<OVBackendService> backend, MetadataStorage& metadata,
                                                             InMemoryDownloadedFilesDataProvider& downloadedFiles,
                                                             FileSystemDownloadedFilesStorage::CacheCopyInUse cacheCopyInUse,
                                                             std::shared_ptr<download::MetricsAggregator> metricsAggregator,
                                                             std::shared_ptr<FileHandleProvider> opens)
{
    const auto downloadCache = cachePath / ".DownloadCache";
    const auto chunkCache = cachePath / ".ChunkCache";
    TRY(CachePaths::ensureFolder(cachePath, downloadCache));
    TRY(CachePaths::ensureFolder(cachePath, chunkCache));
    auto logger = std::make_shared<SharedDownloadLogger>();
    ReadPath path;
    // The register outlives the read path (it is the mount's); it is held weakly all the same.
    std::weak_ptr<FileHandleProvider> weakOpens = opens;
    path.chunkCacheSpace = std::make_shared<ChunkCacheSpace>(
        chunkCache,
        opens ? ChunkCacheSpace::IsOpen([weakOpens](const std::string& cloudPath) {
            auto current = weakOpens.lock();
            return current && current->isFileOpenedWithPath(cloudPath);
        })
              : ChunkCacheSpace::IsOpen(),
        ChunkCacheSpace::CopyInUse(cacheCopyInUse));
    path.downloadedFilesStorage = std::make_shared<FileSystemDownloadedFilesStorage>(cachePath, downloadCache, metadata,
                                                                                     std::move(cacheCopyInUse), path.chunkCacheSpace);
    // A dropped copy is no longer the version's: the next read downloads it again.
    path.chunkCacheSpace->setForgetCopy([&downloadedFiles](const std::string& cloudPath) {
        downloadedFiles.removeDownloadedFileWithPath(cloudPath);
    });
    auto space = path.chunkCacheSpace;
    auto storageFactory = [chunkCache, logger, space](const download::ChunkedDownloadInfo& info) -> std::shared_ptr<download::ChunksStorage> {
        auto engine = std::make_shared<FileSystemMergingChunkStorageEngine>(chunkCache, space);
        // Chunks an earlier run stored for this file version are taken over before the first read, by
        // their ranges: their files stay as they are and are read when a read asks for them.
        auto existing = engine->existingChunks(info);
        auto storage = std::make_shared<download::MergingChunkStorage>(
            engine, DispatchQueue::createSerial("com.orvane.download.chunk-" + info.id), logger);
        storage->adoptStoredRuns(existing);
        return storage;
    };
    path.gateway = std::make_shared<download::DownloadGateway>(
        minimalChunkSize, std::move(chunkSizeSpecifier), storageFactory, std::make_shared<ChunkedDownloader>(backend),
        path.downloadedFilesStorage, std::move(metricsAggregator), std::make_shared<FilesDownloader>(backend), logger);
    std::weak_ptr<download::DownloadGateway> weakGateway = path.gateway;
    space->setForget([weakGateway](const std::string& cloudPath, const std::string& entryId) {
        if (auto gateway = weakGateway.lock())
            gateway->forgetChunks(cloudPath, entryId);
    });
    if (opens) {
        std::weak_ptr<ChunkCacheSpace> weakSpace = space;
        opens->setLastReleaseObserver([weakSpace](const std::string& cloudPath) {
            if (auto current = weakSpace.lock())
                current->released(cloudPath);
        });
    }
    std::weak_ptr<FileSystemDownloadedFilesStorage> storage = path.downloadedFilesStorage;
    path.readManager = std::make_shared<OrvaneFileReadManager>(
        path.gateway, metadata, downloadedFiles, [storage](const std::string& cloudPath) -> std::optional<std::filesystem::path> {
            if (auto files = storage.lock())
                if (auto copy = files->cachePathFor(cloudPath))
                    return *copy;
            return std::nullopt;
        });
    return path;
}
