// A chunk storage that keeps fetched units as sorted, merged runs and hands their bytes to a host engine
// that decides where they live. All work runs on the serial queue the host gives it: stores,
// invalidations and updates are queued and return at once (a store keeps the chunks' shared bytes, no
// copy); reads take their turn and return when done. Stores are held back and handed to the queue
// together, once they reach kHandOffBytes or kHandOffDelay after the first of them, or before any other
// work for the queue: waking the queue's thread for each small store costs a reader more than the store
// itself. Held stores count as queued: reads overlapping them wait for them; a storage let go writes
// the stores it still holds before it is gone. A read that overlaps neither a held run nor a
// queued store would find nothing whenever it ran: it returns its empty answer at once instead of
// waiting behind the queued work (the usual read of units not fetched yet, right after another read's
// store was queued).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "Modules/Download/Public/DownloadInterfaces.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

namespace download {

// Called only on the storage's queue, one call at a time. Ranges are runs of units.
class MergingChunkStorageEngine {
public:
    virtual ~MergingChunkStorageEngine() = default;
    virtual Status createChunks(const std::string& data, ChunkRange range, const ChunkedDownloadInfo& info) = 0;
    // `to` ends right before `range`; afterwards `to` covers both.
    virtual Status appendChunks(const std::string& data, ChunkRange range, ChunkRange to, const ChunkedDownloadInfo& info) = 0;
    // The bytes of `range`, which lies inside the stored `from`; none when they cannot be delivered.
    virtual std::optional<std::string> readChunks(ChunkRange range, ChunkRange from, const ChunkedDownloadInfo& info) = 0;
    // `first` and the range right after it become one.
    virtual Status joinChunks(ChunkRange first, ChunkRange with, const ChunkedDownloadInfo& info) = 0;
    virtual Status removeChunks(const std::vector<ChunkRange>& ranges, const ChunkedDownloadInfo& info) = 0;
    virtual Status updateChunks(const std::vector<ChunkRange>& ranges, const ChunkedDownloadInfo& previousInfo,
                                const ChunkedDownloadInfo& currentInfo) = 0;
};

// Queue: the serial queue given at construction (all state lives there). read() and store() must not
// be called from that queue.
class MergingChunkStorage : public ChunksStorage, public std::enable_shared_from_this<MergingChunkStorage> {
public:
    // Bytes of queued stores at most; a store that would go beyond waits until queued stores have run,
    // so that reads faster than the disk cannot gather downloaded bytes in memory without bound.
    static constexpr std::size_t kMaximumQueuedBytes = std::size_t{64} << 20;
    // Held stores go to the queue once they hold this many bytes, or this long after the first of them.
    static constexpr std::size_t kHandOffBytes = std::size_t{2} << 20;
    static constexpr std::chrono::milliseconds kHandOffDelay{20};

    MergingChunkStorage(std::shared_ptr<MergingChunkStorageEngine> engine, DispatchQueuePtr syncQueue,
                        std::shared_ptr<DownloadLogger> logger, std::size_t maximumQueuedBytes = kMaximumQueuedBytes);
    ~MergingChunkStorage() override;

    void store(const std::vector<FileChunk>& chunks, const ChunkedDownloadInfo& info) override;
    std::vector<FileChunk> read(ChunkRange range, const ChunkedDownloadInfo& info) override;
    void invalidate(const ChunkedDownloadInfo& info) override;
    void update(const ChunkedDownloadInfo& previousInfo, const ChunkedDownloadInfo& currentInfo) override;

    // Takes over runs the engine already holds (from an earlier process: sorted, disjoint), by their
    // ranges only: no byte of them is read or written. Call before any other use of the storage.
    void adoptStoredRuns(const std::vector<ChunkRange>& runs);

    // For tests: the stored runs, read on the queue; the stores waiting for queued bytes to drain.
    std::vector<ChunkRange> storedChunks();
    std::size_t waitingStores();

private:
    std::vector<FileChunk> readOnQueue(ChunkRange range, const ChunkedDownloadInfo& info);
    void storeOnQueue(const std::vector<FileChunk>& chunks, const ChunkedDownloadInfo& info);
    Status storeRunOnQueue(ChunkRange run, const std::string& data, const ChunkedDownloadInfo& info);
    // Index of the first stored run whose upper bound is not below `unit`.
    size_t firstNotBelow(std::int64_t unit) const;
    // Whether a held run or a queued store overlaps `range`. Takes m_indexMutex.
    bool mayHoldAny(ChunkRange range);
    // Hands the held stores to the queue as one task.
    void handOffHeldStoresLocked() REQUIRES(m_indexMutex);
    // Queue `task`, or run it on the queue and wait, behind every store made before.
    void enqueue(DispatchQueue::Task task);
    void onQueue(const DispatchQueue::Task& task);

    struct HeldStore {
        std::vector<FileChunk> chunks;
        ChunkedDownloadInfo info;
        std::size_t bytes = 0;
    };

    // Set once in the constructor.
    std::shared_ptr<MergingChunkStorageEngine> m_engine;
    DispatchQueuePtr m_syncQueue;
    std::shared_ptr<DownloadLogger> m_logger;
    // Owned by m_syncQueue; changed there only with m_indexMutex held, so that a read may look at it
    // from its own thread under the mutex. Not marked GUARDED_BY: the queue itself reads it unlocked.
    std::vector<ChunkRange> m_storedChunks;
    std::set<std::int64_t> m_availableUnitChunks;
    bool m_isInvalidated = false;
    const std::size_t m_maximumQueuedBytes;
    // The ranges of the chunks of stores queued (or held) and not yet run, their bytes, and the stores
    // waiting for room (woken through m_queueDrained).
    Mutex m_indexMutex;
    std::vector<ChunkRange> m_pendingStores GUARDED_BY(m_indexMutex);
    std::size_t m_queuedBytes GUARDED_BY(m_indexMutex) = 0;
    // Stores not handed to the queue yet (counted in the above), and whether a hand-off is timed.
    std::vector<HeldStore> m_heldStores GUARDED_BY(m_indexMutex);
    std::size_t m_heldBytes GUARDED_BY(m_indexMutex) = 0;
    bool m_handOffScheduled GUARDED_BY(m_indexMutex) = false;
    std::size_t m_waitingStores GUARDED_BY(m_indexMutex) = 0;
    std::condition_variable_any m_queueDrained;
};

}  // namespace download
