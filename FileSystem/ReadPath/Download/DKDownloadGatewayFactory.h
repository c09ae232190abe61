// The daemon's download wiring, built once per drive at start-up: the download engine over the backend
// dispatcher, in 65,536-byte chunks, with the drive's cache folder holding ".ChunkCache" and
// ".DownloadCache", and the read manager through which the cloud file system reads contents.
//
// Wiring for the cloud file system: keep the returned ReadPath for the daemon's life; a read of an open
// file calls readPath.readManager->readFileAtPath(path, item, offset, size) (whole-file download in the
// background, the asked range at once) or randomOffsetRead(...) (ranges only); a rename calls
// renameFileAtPath(from, to).
#pragma once

#include <filesystem>
#include <memory>

#include "Common/Logger/Logger.h"
#include "FileSystem/ReadPath/Download/OVDownloadGatewayBuilder.h"

class DKDownloadGatewayFactory {
public:
    static constexpr std::int64_t kMinimalChunkSize = 0x10000;

    // backend: the daemon's backend dispatcher. metadata, downloadedFiles: outlive the result. logger: the
    // logger of "download.log" (null: none). opens: the mount's register of opens (see OVDownloadGatewayBuilder).
    // A cache folder that cannot be made is logged and fails.
    static Expected<ReadPath> downloadGateway(std::shared_ptr<OVBackendService> backend, MetadataStorage& metadata,
                                              InMemoryDownloadedFilesDataProvider& downloadedFiles,
                                              const std::filesystem::path& cachePath, std::shared_ptr<Logger> logger,
                                              FileSystemDownloadedFilesStorage::CacheCopyInUse cacheCopyInUse,
                                              std::shared_ptr<download::MetricsAggregator> metricsAggregator = nullptr,
                                              std::shared_ptr<FileHandleProvider> opens = nullptr);
};
