// Builds the daemon's read path for one drive: the cache folder with ".DownloadCache" and ".ChunkCache",
// the download gateway over the backend with the daemon's storages (65536-byte units), and the read
// manager over it. On a full disk the chunk cache gives up the chunks of files no open holds.
#pragma once

#include <filesystem>
#include <memory>

#include "FileSystem/ReadPath/Cache/ChunkCacheSpace.h"
#include "FileSystem/ReadPath/Cache/FileHandleProvider.h"
#include "FileSystem/ReadPath/Cache/FileSystemDownloadedFilesStorage.h"
#include "FileSystem/ReadPath/Cache/OrvaneFileReadManager.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

struct ReadPath {
    std::shared_ptr<FileSystemDownloadedFilesStorage> downloadedFilesStorage;
    std::shared_ptr<ChunkCacheSpace> chunkCacheSpace;
    std::shared_ptr<download::DownloadGateway> gateway;
    std::shared_ptr<OrvaneFileReadManager> readManager;
};

class ReadPathBuilder {
public:
    static constexpr std::int64_t kChunkSize = 65536;

    // `metadata` and `downloadedFiles` must outlive what is built. `cacheCopyInUse`: see the storage.
    // `opens`: the register of the drive's opens, whose files keep their chunks on a full disk (none:
    // no file counts as open); its last releases are observed.
    static Expected<ReadPath> build(const std::filesystem::path& cachePath, std::shared_ptr<OVBackendService> backend,
                                    MetadataStorage& metadata, InMemoryDownloadedFilesDataProvider& downloadedFiles,
                                    FileSystemDownloadedFilesStorage::CacheCopyInUse cacheCopyInUse,
                                    std::shared_ptr<download::MetricsAggregator> metricsAggregator = nullptr,
                                    std::shared_ptr<FileHandleProvider> opens = nullptr);
};
