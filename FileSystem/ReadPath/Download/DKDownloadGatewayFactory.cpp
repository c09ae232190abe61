#include "FileSystem/ReadPath/Download/DKDownloadGatewayFactory.h"

#include "FileSystem/ReadPath/Download/DownloadChunkSizeSpecifier.h"

// The engine's smallest chunk is the daemon's one chunk size: every chunk is exactly one unit.
static_assert(DKDownloadGatewayFactory::kMinimalChunkSize == DownloadChunkSizeSpecifier::kChunkSize);

Expected<ReadPath> DKDownloadGatewayFactory::downloadGateway(std::shared_ptr<OVBackendService> backend,
                                                             MetadataStorage& metadata,
                                                             InMemoryDownloadedFilesDataProvider& downloadedFiles,
                                                             const std::filesystem::path& cachePath,
                                                             std::shared_ptr<Logger> logger,
                                                             FileSystemDownloadedFilesStorage::CacheCopyInUse cacheCopyInUse,
                                                             std::shared_ptr<download::MetricsAggregator> metricsAggregator,
                                                             std::shared_ptr<FileHandleProvider> opens)
{
    if (logger)
        logger->info("Mounting drive: setting up download framework.");
    auto readPath = OVDownloadGatewayBuilder::downloadGateway(
        kMinimalChunkSize, std::make_shared<DownloadChunkSizeSpecifier>(), cachePath, std::move(backend), metadata,
        downloadedFiles, std::move(cacheCopyInUse), std::move(metricsAggregator), std::move(opens));
    if (!readPath && logger)
        logger->error("Failed to create directory for download cache", {{"error", readPath.error().message}});
    return readPath;
}
