// What the download engine needs of its host: chunk sizes, ranged and whole-file downloaders, the chunk
// storages and the downloaded-files storage, metrics and logging. The host implements these; each may be
// called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Modules/Download/Public/DownloadRecords.h"
#include "Platform/Error.h"

namespace download {

class ChunkSizeSpecifier {
public:
    virtual ~ChunkSizeSpecifier() = default;
    // Proposed unit size in bytes for a new record; raised to the gateway's minimum. Called with the
    // coordinator's lock held: must not call back into the engine.
    virtual std::int64_t chunkSizeForPath(const std::string& path, const Attributes& attributes) = 0;
};

class ChunkDownloader {
public:
    virtual ~ChunkDownloader() = default;
    // Fetches `size` bytes from `offset` (fewer only where the file ends inside the range). The
    // completion is called exactly once, on any thread.
    virtual void download(const std::string& path, const std::string& entryId, std::int64_t offset, std::int64_t size,
                          std::function<void(Expected<std::string>)> completion) = 0;
};

class FileDownloader {
public:
    virtual ~FileDownloader() = default;
    // Delivers consecutive pieces of the file to `dataHandler`, one call at a time, then calls
    // `completion` once. Cancelling the returned task must end the download through `completion`.
    virtual std::shared_ptr<TransferTask> download(const std::string& path, const std::string& entryId,
                                                   std::function<void(const std::string&)> dataHandler,
                                                   std::function<void(Status)> completion) = 0;
};

class DownloadedFilesStorage {
public:
    virtual ~DownloadedFilesStorage() = default;
    virtual Status prepareStorage(const DownloadInfo& info) = 0;
    // `info` already counts the piece. Pieces of one download arrive in file order.
    virtual Status save(const std::string& data, const DownloadInfo& info) = 0;
    virtual Status updateStorage(const DownloadInfo& info) = 0;
    // None when the bytes cannot be delivered (for example not arrived yet).
    virtual std::optional<std::string> readData(const DownloadInfo& info, std::int64_t offset, std::int64_t size) = 0;
};

class ChunksStorage {
public:
    virtual ~ChunksStorage() = default;
    virtual void store(const std::vector<FileChunk>& chunks, const ChunkedDownloadInfo& info) = 0;
    // One chunk per held run overlapping `range`, cut to it, ascending; units not held are absent.
    virtual std::vector<FileChunk> read(ChunkRange range, const ChunkedDownloadInfo& info) = 0;
    virtual void invalidate(const ChunkedDownloadInfo& info) = 0;
    virtual void update(const ChunkedDownloadInfo& previousInfo, const ChunkedDownloadInfo& currentInfo) = 0;
};

// Keeps nothing.
class NoChunkStorage : public ChunksStorage {
public:
    void store(const std::vector<FileChunk>&, const ChunkedDownloadInfo&) override {}
    std::vector<FileChunk> read(ChunkRange, const ChunkedDownloadInfo&) override { return {}; }
    void invalidate(const ChunkedDownloadInfo&) override {}
    void update(const ChunkedDownloadInfo&, const ChunkedDownloadInfo&) override {}
};

// One timed step of the engine.
struct DownloadAction {
    enum class Kind {
        prepare,
        finalize,
        store,
        read,
        readChunkCache,
        detectMissingChunks,
        downloadMissingChunks,
        downloadChunk,
        storeDownloadedChunks,
        mergeChunks,
    };
    DownloadAction(Kind kind, std::string id, std::string path, std::vector<ChunkRange> chunks = {})
        : kind(kind), id(std::move(id)), path(std::move(path)), chunks(std::move(chunks))
    {
    }

    Kind kind;
    std::string id;             // all but read
    std::string path;
    std::int64_t offset = 0;    // read
    std::int64_t size = 0;      // read
    std::vector<ChunkRange> chunks;  // downloadMissingChunks, downloadChunk (one), storeDownloadedChunks, mergeChunks
};

struct DownloadEvent {
    enum class Kind { downloadFailed, chunkDownloadFailed, downloadStorageHit, downloadStorageMiss, chunkCacheHit, chunkCacheMiss };
    Kind kind;
    std::optional<Error> error;  // the two failure events
};

// success, or failure with an optional error.
struct ActionStatus {
    bool succeeded = true;
    std::optional<Error> error;
    static ActionStatus success() { return {true, std::nullopt}; }
    static ActionStatus failure(std::optional<Error> error = std::nullopt) { return {false, std::move(error)}; }
};

struct ActionMarker {
    std::function<void(const ActionStatus&)> onCollect;
};

class MetricsAggregator {
public:
    virtual ~MetricsAggregator() = default;
    virtual ActionMarker startAction(const DownloadAction& action) = 0;
    virtual void report(const DownloadEvent& event) = 0;
};

class DownloadLogger {
public:
    virtual ~DownloadLogger() = default;
    virtual void debug(const std::string& message, const nlohmann::json& params, const char* file, const char* function, int line) = 0;
    virtual void info(const std::string& message, const nlohmann::json& params, const char* file, const char* function, int line) = 0;
    virtual void warning(const std::string& message, const nlohmann::json& params, const char* file, const char* function, int line) = 0;
    virtual void error(const std::string& message, const nlohmann::json& params, const char* file, const char* function, int line) = 0;
    // Whether debug() lines are kept at all: when not, the engine spares building their parameters on
    // its read path. Thread-safe.
    virtual bool takesDebugLines() const { return true; }
};

// Drops everything.
class DownloadLoggerMock : public DownloadLogger {
public:
    bool takesDebugLines() const override { return false; }
    void debug(const std::string&, const nlohmann::json&, const char*, const char*, int) override {}
    void info(const std::string&, const nlohmann::json&, const char*, const char*, int) override {}
    void warning(const std::string&, const nlohmann::json&, const char*, const char*, int) override {}
    void error(const std::string&, const nlohmann::json&, const char*, const char*, int) override {}
};

// Errors of ranged reads; the code is the ordinal of the case.
struct ChunkedDownloadError {
    static constexpr const char* kDomain = "com.orvane.download.chunked";
    enum Code { offsetOutOfRange = 0, rangeNotSatisfiable = 1, chunkLengthMismatch = 2 };
    static Error make(Code code);
};

// Errors of whole-file downloads.
struct FileDownloadError {
    static constexpr const char* kDomain = "com.orvane.download.file";
    enum Code { alreadyDownloading = 0 };
    // A download of the same path and entry is running: the repeated request ends at once with this.
    static Error make(Code code)
    {
        return Error::make(kDomain, code, "A download of this file is already running.");
    }
};

// Starts an action on an optional aggregator and collects it once; a no-op without an aggregator.
class ActionScope {
public:
    ActionScope() = default;
    ActionScope(MetricsAggregator* aggregator, const DownloadAction& action)
    {
        if (aggregator)
            m_marker = aggregator->startAction(action);
    }
    // Builds the action (makeAction()) only when there is an aggregator to start it on.
    template <typename MakeAction>
    static ActionScope startIf(MetricsAggregator* aggregator, MakeAction&& makeAction)
    {
        ActionScope scope;
        if (aggregator)
            scope.m_marker = aggregator->startAction(makeAction());
        return scope;
    }
    void collect(const ActionStatus& status)
    {
        if (m_marker.onCollect) {
            auto onCollect = std::move(m_marker.onCollect);
            m_marker.onCollect = nullptr;
            onCollect(status);
        }
    }

private:
    ActionMarker m_marker;
};

inline void reportEvent(MetricsAggregator* aggregator, DownloadEvent event)
{
    if (aggregator)
        aggregator->report(event);
}

}  // namespace download
