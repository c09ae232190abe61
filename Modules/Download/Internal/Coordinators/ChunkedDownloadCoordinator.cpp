#include "Modules/Download/Internal/Coordinators/ChunkedDownloadCoordinator.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace download {

namespace {
constexpr const char* kFunction = "downloadChunk(path:entryId:offset:size:attributes:completion:)";

DispatchQueuePtr utilityQueue()
{
    return DispatchQueue::global();
}

void sortByLowerBound(std::vector<FileChunk>& chunks)
{
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const FileChunk& a, const FileChunk& b) { return a.range.lower < b.range.lower; });
}

std::vector<ChunkRange> rangesOf(const std::vector<FileChunk>& chunks)
{
    std::vector<ChunkRange> ranges;
    for (const auto& chunk : chunks)
        ranges.push_back(chunk.range);
    return ranges;
}
}  // namespace

// Shared by the chunk requests of one read and its final step.
struct ChunkedDownloadCoordinator::ReadState {
    std::string path;
    std::string entryId;
    std::int64_t offset = 0;
    std::int64_t size = 0;
    std::int64_t first = 0;
    ChunkedDownloadInfo info;
    std::vector<FileChunk> stored;
    Completion completion;
    ActionScope downloadMissing;
    // Like a dispatch group: every chunk request holds one count until it has ended, and downloadChunk
    // holds one while it starts them. Whoever drops the last count runs the final step: downloadChunk
    // itself on the calling thread when every request already ended there (a downloader that answers
    // before returning), else the utility queue.
    std::atomic<std::int64_t> outstanding{1};
    Mutex mutex;
    std::vector<Expected<FileChunk>> results GUARDED_BY(mutex);
};

std::shared_ptr<ChunkedDownloadCoordinator> ChunkedDownloadCoordinator::create(
    std::int64_t minimalChunkSize, std::shared_ptr<ChunkSizeSpecifier> chunkSizeSpecifier, StorageFactory chunksStorageFactory,
    std::shared_ptr<ChunkDownloader> chunksDownloader, std::shared_ptr<DownloadLogger> logger,
    std::shared_ptr<MetricsAggregator> metricsAggregator, std::function<std::string()> identifierGenerator)
{
    assert(minimalChunkSize >= 1);
    auto coordinator = std::shared_ptr<ChunkedDownloadCoordinator>(new ChunkedDownloadCoordinator());
    coordinator->m_minimalChunkSize = std::max<std::int64_t>(1, minimalChunkSize);
    coordinator->m_chunkSizeSpecifier = std::move(chunkSizeSpecifier);
    coordinator->m_chunksStorageFactory = std::move(chunksStorageFactory);
    coordinator->m_chunksDownloader = std::move(chunksDownloader);
    coordinator->m_logger = std::move(logger);
    coordinator->m_metricsAggregator = std::move(metricsAggregator);
    coordinator->m_identifierGenerator = std::move(identifierGenerator);
    return coordinator;
}

std::optional<ChunkedDownloadCoordinator::Record> ChunkedDownloadCoordinator::findRecordLocked(const std::string& path,
                                                                                            const std::string& entryId)
{
    if (auto* versions = m_chunksDownloadInfo.find(path)) {
        if (auto it = versions->find(entryId); it != versions->end())
            return it->second;
    }
    return std::nullopt;
}

ChunkedDownloadCoordinator::Record ChunkedDownloadCoordinator::infoAndStorage(const std::string& path,
                                                                             const std::string& entryId,
                                                                             const Attributes& attributes)
{
    {
        MutexLock lock(m_mutex);
        if (auto found = findRecordLocked(path, entryId))
            return *found;
    }
    // Calls out to the host without the lock.
    auto proposed = m_chunkSizeSpecifier->chunkSizeForPath(path, attributes);
    ChunkedDownloadInfo info{m_identifierGenerator(), entryId, path, std::max(proposed, m_minimalChunkSize), attributes};
    Record record{info, m_chunksStorageFactory(info)};
    MutexLock lock(m_mutex);
    if (auto found = findRecordLocked(path, entryId))
        return *found;
    auto* versions = m_chunksDownloadInfo.find(path);
    if (!versions) {
        m_chunksDownloadInfo.set(path, {});
        versions = m_chunksDownloadInfo.find(path);
    }
    (*versions)[entryId] = record;
    return record;
}

void ChunkedDownloadCoordinator::downloadChunk(const std::string& path, const std::string& entryId, std::int64_t offset,
                                               std::int64_t size, const Attributes& attributes, Completion completion)
{
    auto* metrics = m_metricsAggregator.get();
    if (offset >= attributes.fileSize() || offset < 0 || size < 1) {
        m_logger->error("Incorrect offset: not less than file size.", {{"path", path}, {"offset", offset}, {"size", size}},
                        __FILE__, kFunction, __LINE__);
        utilityQueue()->async([completion = std::move(completion)] {
            completion(makeUnexpected(ChunkedDownloadError::make(ChunkedDownloadError::offsetOutOfRange)));
        });
        return;
    }

    Record record = infoAndStorage(path, entryId, attributes);
    const auto chunkSize = record.info.chunkSize;
    const auto fileSize = record.info.attributes.fileSize();
    const auto first = offset / chunkSize;
    // Units past the end of the file hold nothing: never ask for them.
    const auto lastOfFile = fileSize > 0 ? (fileSize - 1) / chunkSize : first;
    const auto last = std::min((offset + size - 1) / chunkSize, std::max(first, lastOfFile));

    // Without an aggregator no action is built: the read path spares their strings.
    auto readCache = ActionScope::startIf(metrics, [&] { return DownloadAction{DownloadAction::Kind::readChunkCache, record.info.id, path}; });
    auto stored = record.storage->read({first, last}, record.info);
    readCache.collect(ActionStatus::success());
    reportEvent(metrics, {stored.empty() ? DownloadEvent::Kind::chunkCacheMiss : DownloadEvent::Kind::chunkCacheHit, {}});

    auto detect = ActionScope::startIf(metrics, [&] { return DownloadAction{DownloadAction::Kind::detectMissingChunks, record.info.id, path}; });
    auto sorted = stored;
    sortByLowerBound(sorted);
    std::vector<ChunkRange> missing;
    auto cursor = first;
    for (const auto& chunk : sorted) {
        if (cursor < chunk.range.lower)
            missing.push_back({cursor, chunk.range.lower - 1});
        cursor = chunk.range.upper + 1;
    }
    if (cursor <= last)
        missing.push_back({cursor, last});
    detect.collect(ActionStatus::success());

    auto state = std::make_shared<ReadState>();
    state->path = path;
    state->entryId = entryId;
    state->offset = offset;
    state->size = size;
    state->first = first;
    state->info = record.info;
    state->stored = std::move(stored);
    state->completion = std::move(completion);
    state->downloadMissing = ActionScope::startIf(
        metrics, [&] { return DownloadAction{DownloadAction::Kind::downloadMissingChunks, record.info.id, path, missing}; });
    if (m_logger->takesDebugLines())
        m_logger->debug("Started downloading chunks",
                        {{"path", path}, {"entryId", entryId}, {"numberOfChunks", static_cast<std::int64_t>(missing.size())}},
                        __FILE__, kFunction, __LINE__);

    // All runs are requested at once: every run but the last from the utility queue, the last on this
    // thread, so that a downloader that answers before returning still fetches the runs in parallel.
    for (size_t index = 0; index < missing.size(); ++index) {
        const auto run = missing[index];
        state->outstanding.fetch_add(1);
        auto scope = std::make_shared<ActionScope>(ActionScope::startIf(
            metrics, [&] { return DownloadAction{DownloadAction::Kind::downloadChunk, record.info.id, path, {run}}; }));
        auto request = [self = shared_from_this(), state, run, scope, chunkSize, fileSize] {
            self->requestRun(state, run, scope, chunkSize, fileSize);
        };
        if (index + 1 < missing.size())
            utilityQueue()->async(std::move(request));
        else
            request();
    }
    if (state->outstanding.fetch_sub(1) == 1)
        finish(state);
}

void ChunkedDownloadCoordinator::requestRun(const std::shared_ptr<ReadState>& state, ChunkRange run,
                                            const std::shared_ptr<ActionScope>& scope, std::int64_t chunkSize,
                                            std::int64_t fileSize)
{
    const auto byteOffset = run.lower * chunkSize;
    const auto byteCount = run.count() * chunkSize;
    // A complete answer holds the whole range, or everything up to the end of the file inside it.
    const auto expectedLength = std::min(byteCount, std::max<std::int64_t>(0, fileSize - byteOffset));
    m_chunksDownloader->download(
        state->path, state->entryId, byteOffset, byteCount,
        [self = shared_from_this(), state, run, scope, byteOffset, byteCount, expectedLength](Expected<std::string> data) {
            auto* metrics = self->m_metricsAggregator.get();
            if (data && static_cast<std::int64_t>(data->size()) != expectedLength)
                data = makeUnexpected(ChunkedDownloadError::make(ChunkedDownloadError::chunkLengthMismatch));
            {
                MutexLock lock(state->mutex);
                if (data) {
                    state->results.push_back(FileChunk{run, std::move(*data)});
                    scope->collect(ActionStatus::success());
                } else {
                    self->m_logger->warning("Failed downloading chunk",
                                            {{"path", state->path},
                                             {"entryId", state->entryId},
                                             {"offset", byteOffset},
                                             {"size", byteCount},
                                             {"error", errorMessage(data.error())}},
                                            __FILE__, kFunction, __LINE__);
                    state->results.push_back(makeUnexpected(data.error()));
                    scope->collect(ActionStatus::failure(data.error()));
                    reportEvent(metrics, {DownloadEvent::Kind::chunkDownloadFailed, data.error()});
                }
            }
            // The last request to end after downloadChunk let go runs the final step on the utility queue
            // (at once when it already runs there).
            if (state->outstanding.fetch_sub(1) != 1)
                return;
            if (utilityQueue()->isCurrent())
                self->finish(state);
            else
                utilityQueue()->async([self, state] { self->finish(state); });
        });
}

void ChunkedDownloadCoordinator::finish(const std::shared_ptr<ReadState>& state)
{
    auto* metrics = m_metricsAggregator.get();
    std::vector<FileChunk> downloaded;
    std::optional<Error> firstFailure;
    {
        MutexLock lock(state->mutex);
        for (auto& result : state->results) {
            if (result)
                downloaded.push_back(std::move(*result));
            else if (!firstFailure)
                firstFailure = result.error();
        }
    }
    if (m_logger->takesDebugLines())
        m_logger->debug("Finished downloading chunks",
                        {{"path", state->path},
                         {"entryId", state->entryId},
                         {"numberOfChunks", static_cast<std::int64_t>(downloaded.size())}},
                        __FILE__, kFunction, __LINE__);

    if (!downloaded.empty()) {
        auto storeScope = ActionScope::startIf(metrics, [&] {
            return DownloadAction{DownloadAction::Kind::storeDownloadedChunks, state->info.id, state->path, rangesOf(downloaded)};
        });
        // The record may have been replaced or dropped meanwhile: store into the one there now, without
        // holding the lock through the host's storage.
        std::optional<Record> current;
        {
            MutexLock lock(m_mutex);
            current = findRecordLocked(state->path, state->entryId);
        }
        if (current)
            current->storage->store(downloaded, current->info);
        storeScope.collect(ActionStatus::success());
    }

    if (firstFailure) {
        state->completion(makeUnexpected(*firstFailure));
        state->downloadMissing.collect(ActionStatus::failure(*firstFailure));
        return;
    }
    state->downloadMissing.collect(ActionStatus::success());

    auto all = std::move(downloaded);
    for (auto& chunk : state->stored)
        all.push_back(std::move(chunk));
    sortByLowerBound(all);
    auto mergeScope = ActionScope::startIf(
        metrics, [&] { return DownloadAction{DownloadAction::Kind::mergeChunks, state->info.id, state->path, rangesOf(all)}; });

    // The chunks are contiguous from the first one's lower bound: cut the answer straight out of them
    // rather than joining them all first.
    const auto chunkSize = state->info.chunkSize;
    std::int64_t total = 0;
    for (const auto& chunk : all)
        total += static_cast<std::int64_t>(chunk.data->size());
    std::int64_t start = -1;
    if (!all.empty())
        start = std::max<std::int64_t>(state->first - all.front().range.lower, 0) * chunkSize +
                (state->offset - state->first * chunkSize);
    if (start < 0 || start >= total) {
        m_logger->error("Incorrect offset: not less than file size.",
                        {{"path", state->path}, {"offset", state->offset}, {"size", state->size}}, __FILE__, kFunction,
                        __LINE__);
        auto error = ChunkedDownloadError::make(ChunkedDownloadError::rangeNotSatisfiable);
        state->completion(makeUnexpected(error));
        mergeScope.collect(ActionStatus::failure(error));
        return;
    }
    const auto end = std::min(total, start + state->size);
    if (all.size() == 1 && start == 0 && end == total) {
        // The one chunk is the answer (a read of whole units): its bytes as they are, unless the store
        // queued above still shares them.
        state->completion(all.front().takeData());
        mergeScope.collect(ActionStatus::success());
        return;
    }
    std::string answer;
    answer.reserve(static_cast<size_t>(end - start));
    std::int64_t position = 0;
    for (const auto& chunk : all) {
        const auto length = static_cast<std::int64_t>(chunk.data->size());
        const auto from = std::max(start, position);
        const auto to = std::min(end, position + length);
        if (from < to)
            answer.append(*chunk.data, static_cast<size_t>(from - position), static_cast<size_t>(to - from));
        position += length;
        if (position >= end)
            break;
    }
    state->completion(std::move(answer));
    mergeScope.collect(ActionStatus::success());
}

void ChunkedDownloadCoordinator::invalidate(const std::string& path, const std::optional<std::string>& entryId)
{
    std::vector<Record> dropped;
    {
        MutexLock lock(m_mutex);
        auto* versions = m_chunksDownloadInfo.find(path);
        if (!versions)
            return;
        if (!entryId) {
            for (auto& [id, record] : *versions)
                dropped.push_back(std::move(record));
            versions->clear();
        } else if (auto it = versions->find(*entryId); it != versions->end()) {
            dropped.push_back(std::move(it->second));
            versions->erase(it);
        }
    }
    // The host's storages are told without the lock.
    for (auto& record : dropped)
        record.storage->invalidate(record.info);
}

}  // namespace download
