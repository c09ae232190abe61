#include "Modules/Download/Public/Storage/MergingChunkStorage.h"

#include <algorithm>

#include "Common/Logger/Logger.h"

namespace download {

MergingChunkStorage::MergingChunkStorage(std::shared_ptr<MergingChunkStorageEngine> engine, DispatchQueuePtr syncQueue,
                                         std::shared_ptr<DownloadLogger> logger, std::size_t maximumQueuedBytes)
    : m_engine(std::move(engine)), m_syncQueue(std::move(syncQueue)), m_logger(std::move(logger)),
      m_maximumQueuedBytes(maximumQueuedBytes)
{
}

MergingChunkStorage::~MergingChunkStorage()
{
    // Queued work holds the storage until it has run, so nothing else runs now: the stores still held
    // back are written here, on the thread that let go last, rather than dropped or written later.
    for (const auto& held : m_heldStores)
        storeOnQueue(held.chunks, held.info);
}

void MergingChunkStorage::store(const std::vector<FileChunk>& chunks, const ChunkedDownloadInfo& info)
{
    if (chunks.empty())
        return;
    std::size_t bytes = 0;
    for (const auto& chunk : chunks)
        bytes += chunk.data->size();
    MutexLock lock(m_indexMutex);
    // Never called on the queue (see the header): the queued stores run while this one waits. A store
    // larger than the limit alone still goes once nothing else is queued.
    auto hasRoom = [this, bytes](std::size_t queued) { return queued == 0 || queued + bytes <= m_maximumQueuedBytes; };
    if (!hasRoom(m_queuedBytes)) {
        handOffHeldStoresLocked();
        ++m_waitingStores;
        while (!hasRoom(m_queuedBytes))
            m_queueDrained.wait(lock);
        --m_waitingStores;
    }
    m_queuedBytes += bytes;
    // Announced before this call returns: a read that comes after it waits for the store.
    for (const auto& chunk : chunks)
        m_pendingStores.push_back(chunk.range);
    // The chunks share their bytes with the caller: the held copy of the list copies no data.
    m_heldStores.push_back({chunks, info, bytes});
    m_heldBytes += bytes;
    if (m_heldBytes >= kHandOffBytes) {
        handOffHeldStoresLocked();
    } else if (!m_handOffScheduled) {
        m_handOffScheduled = true;
        // The timer does not keep the storage: once its owner lets go, the destructor writes what is held.
        m_syncQueue->after(kHandOffDelay, [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self)
                return;
            MutexLock lock(self->m_indexMutex);
            self->m_handOffScheduled = false;
            self->handOffHeldStoresLocked();
        });
    }
}

void MergingChunkStorage::adoptStoredRuns(const std::vector<ChunkRange>& runs)
{
    m_syncQueue->sync([&] {
        MutexLock lock(m_indexMutex);
        for (const auto& run : runs) {
            m_storedChunks.push_back(run);
            for (auto unit = run.lower; unit <= run.upper; ++unit)
                m_availableUnitChunks.insert(unit);
        }
        std::sort(m_storedChunks.begin(), m_storedChunks.end(),
                  [](const ChunkRange& a, const ChunkRange& b) { return a.lower < b.lower; });
    });
}

void MergingChunkStorage::handOffHeldStoresLocked()
{
    if (m_heldStores.empty())
        return;
    m_syncQueue->async([self = shared_from_this(), stores = std::move(m_heldStores)] {
        std::size_t bytes = 0;
        for (const auto& held : stores) {
            self->storeOnQueue(held.chunks, held.info);
            bytes += held.bytes;
        }
        {
            MutexLock lock(self->m_indexMutex);
            for (const auto& held : stores)
                for (const auto& chunk : held.chunks) {
                    auto it = std::find(self->m_pendingStores.begin(), self->m_pendingStores.end(), chunk.range);
                    if (it != self->m_pendingStores.end())
                        self->m_pendingStores.erase(it);
                }
            self->m_queuedBytes -= bytes;
        }
        self->m_queueDrained.notify_all();
    });
    m_heldStores.clear();
    m_heldBytes = 0;
}

void MergingChunkStorage::enqueue(DispatchQueue::Task task)
{
    MutexLock lock(m_indexMutex);
    handOffHeldStoresLocked();
    m_syncQueue->async(std::move(task));
}

void MergingChunkStorage::onQueue(const DispatchQueue::Task& task)
{
    {
        MutexLock lock(m_indexMutex);
        handOffHeldStoresLocked();
    }
    m_syncQueue->sync(task);
}

std::size_t MergingChunkStorage::waitingStores()
{
    MutexLock lock(m_indexMutex);
    return m_waitingStores;
}

bool MergingChunkStorage::mayHoldAny(ChunkRange range)
{
    MutexLock lock(m_indexMutex);
    for (const auto& pending : m_pendingStores)
        if (pending.lower <= range.upper && range.lower <= pending.upper)
            return true;
    size_t index = firstNotBelow(range.lower);
    return index < m_storedChunks.size() && m_storedChunks[index].lower <= range.upper;
}

std::vector<FileChunk> MergingChunkStorage::read(ChunkRange range, const ChunkedDownloadInfo& info)
{
    // Work still queued can only add runs through its stores, which are announced, or drop runs: with
    // no overlap now, the read's turn on the queue would find nothing either.
    if (!mayHoldAny(range))
        return {};
    std::vector<FileChunk> result;
    onQueue([&] { result = readOnQueue(range, info); });
    return result;
}

void MergingChunkStorage::invalidate(const ChunkedDownloadInfo& info)
{
    enqueue([self = shared_from_this(), info] {
        self->m_isInvalidated = true;
        if (!self->m_storedChunks.empty()) {
            if (auto removed = self->m_engine->removeChunks(self->m_storedChunks, info); !removed)
                self->m_logger->error("Failed removing chunks", asLoggingParams(removed.error()), __FILE__,
                                      "invalidate(withInfo:)", __LINE__);
        }
        MutexLock lock(self->m_indexMutex);
        self->m_storedChunks.clear();
        self->m_availableUnitChunks.clear();
    });
}

void MergingChunkStorage::update(const ChunkedDownloadInfo& previousInfo, const ChunkedDownloadInfo& currentInfo)
{
    enqueue([self = shared_from_this(), previousInfo, currentInfo] {
        if (self->m_storedChunks.empty())
            return;
        if (auto updated = self->m_engine->updateChunks(self->m_storedChunks, previousInfo, currentInfo); !updated)
            self->m_logger->error("Failed updating chunks info", asLoggingParams(updated.error()), __FILE__,
                                  "update(previousInfo:currentInfo:)", __LINE__);
    });
}

std::vector<ChunkRange> MergingChunkStorage::storedChunks()
{
    std::vector<ChunkRange> copy;
    onQueue([&] { copy = m_storedChunks; });
    return copy;
}

size_t MergingChunkStorage::firstNotBelow(std::int64_t unit) const
{
    auto it = std::lower_bound(m_storedChunks.begin(), m_storedChunks.end(), unit,
                               [](const ChunkRange& range, std::int64_t value) { return range.upper < value; });
    return static_cast<size_t>(it - m_storedChunks.begin());
}

std::vector<FileChunk> MergingChunkStorage::readOnQueue(ChunkRange range, const ChunkedDownloadInfo& info)
{
    std::vector<std::pair<ChunkRange, ChunkRange>> overlaps;
    std::int64_t lowerLimit = range.lower;
    for (size_t index = firstNotBelow(range.lower); index < m_storedChunks.size(); ++index) {
        const auto& stored = m_storedChunks[index];
        if (stored.lower > range.upper)
            break;
        overlaps.push_back({stored, {std::max(stored.lower, lowerLimit), std::min(stored.upper, range.upper)}});
        lowerLimit = stored.upper + 1;
    }
    std::vector<FileChunk> result;
    for (const auto& [stored, clipped] : overlaps) {
        if (auto data = m_engine->readChunks(clipped, stored, info)) {
            result.push_back({clipped, std::move(*data)});
        } else {
            // The engine lost these bytes: forget the run so it is fetched again by the next read.
            MutexLock lock(m_indexMutex);
            std::erase(m_storedChunks, stored);
        }
    }
    return result;
}

void MergingChunkStorage::storeOnQueue(const std::vector<FileChunk>& chunks, const ChunkedDownloadInfo& info)
{
    if (m_isInvalidated || chunks.empty())
        return;
    for (const auto& chunk : chunks) {
        std::vector<ChunkRange> runs;
        for (auto unit = chunk.range.lower; unit <= chunk.range.upper; ++unit) {
            if (m_availableUnitChunks.contains(unit))
                continue;
            if (!runs.empty() && runs.back().upper + 1 == unit)
                runs.back().upper = unit;
            else
                runs.push_back({unit, unit});
        }
        for (const auto& run : runs) {
            // A run that is the whole chunk (the usual store of a fetched run) is stored from the chunk's
            // own bytes; any other run is cut out of them.
            std::optional<FileChunk> part;
            const std::string* data = chunk.data.get();
            const bool wholeChunk = run.lower == chunk.range.lower && run.upper == chunk.range.upper &&
                                    !chunk.data->empty() &&
                                    static_cast<std::int64_t>(chunk.data->size()) <= run.count() * info.chunkSize;
            if (!wholeChunk) {
                part = chunk.subchunk(run, info.chunkSize);
                if (!part)
                    continue;  // the run starts beyond the end of this chunk's data: nothing to keep
                data = part->data.get();
            }
            // A part shorter than the run holds only the units it really covers.
            auto coveredUnits = (static_cast<std::int64_t>(data->size()) + info.chunkSize - 1) / info.chunkSize;
            ChunkRange stored{run.lower, std::min(run.upper, run.lower + coveredUnits - 1)};
            if (auto result = storeRunOnQueue(stored, *data, info); !result)
                m_logger->error("Failed storing chunks", asLoggingParams(result.error()), __FILE__,
                                "store(chunks:forInfo:)", __LINE__);
        }
    }
}

Status MergingChunkStorage::storeRunOnQueue(ChunkRange run, const std::string& data, const ChunkedDownloadInfo& info)
{
    for (auto unit = run.lower; unit <= run.upper; ++unit)
        m_availableUnitChunks.insert(unit);

    size_t next = firstNotBelow(run.lower);  // the predecessor, if any, is at next - 1
    size_t current;
    if (next == 0) {
        {
            MutexLock lock(m_indexMutex);
            m_storedChunks.insert(m_storedChunks.begin(), run);
        }
        TRY(m_engine->createChunks(data, run, info));
        current = 0;
        if (m_storedChunks.size() < 2)
            return {};
    } else if (m_storedChunks[next - 1].upper == run.lower - 1) {
        auto predecessor = m_storedChunks[next - 1];
        TRY(m_engine->appendChunks(data, run, predecessor, info));
        MutexLock lock(m_indexMutex);
        m_storedChunks[next - 1] = {predecessor.lower, run.upper};
        current = next - 1;
    } else {
        {
            MutexLock lock(m_indexMutex);
            m_storedChunks.insert(m_storedChunks.begin() + static_cast<std::ptrdiff_t>(next), run);
        }
        TRY(m_engine->createChunks(data, run, info));
        current = next;
    }

    if (current + 1 < m_storedChunks.size() && m_storedChunks[current + 1].lower == m_storedChunks[current].upper + 1) {
        auto follower = m_storedChunks[current + 1];
        TRY(m_engine->joinChunks(m_storedChunks[current], follower, info));
        MutexLock lock(m_indexMutex);
        m_storedChunks.erase(m_storedChunks.begin() + static_cast<std::ptrdiff_t>(current + 1));
        m_storedChunks[current].upper = follower.upper;
    }
    return {};
}

}  // namespace download
