// Serves range reads of file versions in unit chunks: units held by the record's chunk storage are read
// from it, every run of missing units is fetched with one request (all at once), the fetched chunks are
// stored for later reads, and the asked bytes are cut from the joined chunks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <mutex>

#include "Common/Collections/CaseInsensitiveDictionary.h"
#include "Modules/Download/Public/DownloadInterfaces.h"
#include "Platform/Dispatch/Mutex.h"

namespace download {

// Thread-safe: all methods. m_mutex guards m_chunksDownloadInfo. Completions run where the last chunk
// request ended: the calling thread (no hand-off when the downloader answers on it) or the utility queue.
class ChunkedDownloadCoordinator : public std::enable_shared_from_this<ChunkedDownloadCoordinator> {
public:
    using StorageFactory = std::function<std::shared_ptr<ChunksStorage>(const ChunkedDownloadInfo&)>;
    using Completion = std::function<void(Expected<std::string>)>;

    static std::shared_ptr<ChunkedDownloadCoordinator> create(std::int64_t minimalChunkSize,
                                                              std::shared_ptr<ChunkSizeSpecifier> chunkSizeSpecifier,
                                                              StorageFactory chunksStorageFactory,
                                                              std::shared_ptr<ChunkDownloader> chunksDownloader,
                                                              std::shared_ptr<DownloadLogger> logger,
                                                              std::shared_ptr<MetricsAggregator> metricsAggregator,
                                                              std::function<std::string()> identifierGenerator);

    // Completion called exactly once: on the calling thread before this returns when the units are held
    // or every chunk request ended before the downloader returned, else on the utility queue.
    void downloadChunk(const std::string& path, const std::string& entryId, std::int64_t offset, std::int64_t size,
                       const Attributes& attributes, Completion completion);
    // Drops the records of the path (one entry id, or all) and has their storages discard what they hold.
    void invalidate(const std::string& path, const std::optional<std::string>& entryId);

private:
    struct Record {
        ChunkedDownloadInfo info;
        std::shared_ptr<ChunksStorage> storage;
    };
    struct ReadState;

    ChunkedDownloadCoordinator() = default;
    // The record of the path's entry, made on first use. The host's chunk-size specifier and storage
    // factory are called without m_mutex; a record another thread made meanwhile wins.
    Record infoAndStorage(const std::string& path, const std::string& entryId, const Attributes& attributes);
    std::optional<Record> findRecordLocked(const std::string& path, const std::string& entryId) REQUIRES(m_mutex);
    // Fetches one run of missing units for the read and records its outcome.
    void requestRun(const std::shared_ptr<ReadState>& state, ChunkRange run, const std::shared_ptr<ActionScope>& scope,
                    std::int64_t chunkSize, std::int64_t fileSize);
    // Stores what was fetched, then completes the read.
    void finish(const std::shared_ptr<ReadState>& state);

    // Set once in create().
    std::int64_t m_minimalChunkSize = 1;
    std::shared_ptr<ChunkSizeSpecifier> m_chunkSizeSpecifier;
    StorageFactory m_chunksStorageFactory;
    std::shared_ptr<ChunkDownloader> m_chunksDownloader;
    std::shared_ptr<DownloadLogger> m_logger;
    std::shared_ptr<MetricsAggregator> m_metricsAggregator;
    std::function<std::string()> m_identifierGenerator;
    // Guarded by m_mutex.
    Mutex m_mutex;
    BasicCaseInsensitiveDictionary<std::map<std::string, Record>> m_chunksDownloadInfo GUARDED_BY(m_mutex);
};

}  // namespace download
