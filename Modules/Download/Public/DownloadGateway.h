// The one object through which a host uses the download engine: range reads (from a whole-file copy when
// one is registered, else in unit chunks), whole-file downloads with progress, cancel, in-progress
// queries and moves. It builds and owns both coordinators.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Modules/Download/Public/DownloadInterfaces.h"

namespace download {

class ChunkedDownloadCoordinator;
class FileDownloadCoordinator;

// Thread-safe: all methods. Completions may run before the call returns (see each method).
class DownloadGateway {
public:
    using StorageFactory = std::function<std::shared_ptr<ChunksStorage>(const ChunkedDownloadInfo&)>;
    using DataCompletion = std::function<void(std::optional<std::string> data, std::optional<Error> error)>;
    using InfoCompletion = std::function<void(DownloadInfoPtr info, std::optional<Error> error)>;

    // minimalChunkSize must be at least 1.
    DownloadGateway(std::int64_t minimalChunkSize, std::shared_ptr<ChunkSizeSpecifier> chunkSizeSpecifier,
                    StorageFactory chunkStorageFactory, std::shared_ptr<ChunkDownloader> chunkDownloader,
                    std::shared_ptr<DownloadedFilesStorage> fileStorage,
                    std::shared_ptr<MetricsAggregator> metricsAggregator, std::shared_ptr<FileDownloader> fileDownloader,
                    std::shared_ptr<DownloadLogger> logger);
    ~DownloadGateway();

    // Exactly one call of `completion`: the bytes from `offset` (`size` of them, fewer where the file
    // ends), or an error. Served synchronously from a whole-file copy when it can deliver them.
    void download(const std::string& path, const std::string& entryId, std::int64_t offset, std::int64_t size,
                  const Attributes& attributes, DataCompletion completion);
    // The range from the version's running whole-file download when its temporary file holds it; none
    // otherwise (not arrived, or the download has ended or handed its file over to the host). Asks the
    // service for nothing and logs nothing.
    std::optional<std::string> readFromFullDownload(const std::string& path, const std::string& entryId,
                                                    std::int64_t offset, std::int64_t size);
    // A whole-file download; a version already downloading gets neither progress nor completion.
    void download(const std::string& path, const std::optional<std::string>& groupId, const std::string& entryId,
                  const Attributes& attributes, std::function<void(std::uint64_t)> progress, InfoCompletion completion);
    void cancelDownload(const std::string& path, const std::optional<std::string>& entryId);
    // Forgets what the chunk storage of the version holds (the host dropped its chunks): the next range
    // read of it starts a new storage. Whole-file downloads go on.
    void forgetChunks(const std::string& path, const std::string& entryId);
    bool isDownloadInProgress(const std::string& path, const std::optional<std::string>& entryId);
    bool isDownloadInProgressInDirectory(const std::string& directory);
    void moveDownload(const std::string& from, const std::string& to);

private:
    // Set once in the constructor.
    std::shared_ptr<ChunkedDownloadCoordinator> m_chunkedDownloadCoordinator;
    std::shared_ptr<FileDownloadCoordinator> m_fileDownloadCoordinator;
    std::shared_ptr<DownloadLogger> m_logger;
};

using OVDownloadGateway = DownloadGateway;

}  // namespace download
