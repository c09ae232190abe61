#include "FileSystem/ReadPath/Download/DKDownloadGatewayFactory.h"

static_assert(DKDownloadGatewayFactory::kMinimalChunkSize == ReadPathBuilder::kChunkSize);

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
    auto readPath = ReadPathBuilder::build(cachePath, std::move(backend), metadata, downloadedFiles, std::move(cacheCopyInUse),
                                           std::move(metricsAggregator), std::move(opens));
    if (!readPath && logger)
        logger->error("Failed to create directory for download cache", {{"error", readPath.error().message}});
    return readPath;
}
