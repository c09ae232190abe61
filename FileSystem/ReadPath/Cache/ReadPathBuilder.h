// Builds the daemon's read path for one drive: the cache folder with ".DownloadCache" and ".ChunkCache",
// the download gateway over the backend with the daemon's storages (65536-byte units), and the read
// manager over it.
#pragma once

#include <filesystem>
#include <memory>

#include "FileSystem/ReadPath/Cache/FileSystemDownloadedFilesStorage.h"
#include "FileSystem/ReadPath/Cache/OrvaneFileReadManager.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

struct ReadPath {
    std::shared_ptr<FileSystemDownloadedFilesStorage> downloadedFilesStorage;
    std::shared_ptr<download::DownloadGateway> gateway;
    std::shared_ptr<OrvaneFileReadManager> readManager;
};

class ReadPathBuilder {
public:
    static constexpr std::int64_t kChunkSize = 65536;

    // `metadata` and `downloadedFiles` must outlive what is built. `cacheCopyInUse`: see the storage.
    static Expected<ReadPath> build(const std::filesystem::path& cachePath, std::shared_ptr<OVBackendService> backend,
                                    MetadataStorage& metadata, InMemoryDownloadedFilesDataProvider& downloadedFiles,
                                    FileSystemDownloadedFilesStorage::CacheCopyInUse cacheCopyInUse,
                                    std::shared_ptr<download::MetricsAggregator> metricsAggregator = nullptr);
};
