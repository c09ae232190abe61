// Builds the daemon's download gateway for one drive: the cache folder with ".DownloadCache" and
// ".ChunkCache", the gateway over the backend's ranged and whole-file downloaders with the daemon's
// storages, and the read manager over it. On a full disk the read cache gives up the chunks and the cache
// copies of downloaded files no open holds.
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

// Thread-safe: all methods (no state).
class OVDownloadGatewayBuilder {
public:
    // `minimalChunkSize`: the engine's smallest chunk, in bytes; `chunkSizeSpecifier`: the size it proposes
    // for each file. `metadata` and `downloadedFiles` must outlive what is built. `cacheCopyInUse`: see the
    // storage. `opens`: the register of the drive's opens, whose files keep their chunks on a full disk
    // (none: no file counts as open); its last releases are observed. Fails when a cache folder cannot be
    // made.
    static Expected<ReadPath> downloadGateway(std::int64_t minimalChunkSize,
                                              std::shared_ptr<download::ChunkSizeSpecifier> chunkSizeSpecifier,
                                              const std::filesystem::path& cachePath, std::shared_ptr<OVBackendService> backend,
                                              MetadataStorage& metadata, InMemoryDownloadedFilesDataProvider& downloadedFiles,
                                              FileSystemDownloadedFilesStorage::CacheCopyInUse cacheCopyInUse,
                                              std::shared_ptr<download::MetricsAggregator> metricsAggregator = nullptr,
                                              std::shared_ptr<FileHandleProvider> opens = nullptr);
};
