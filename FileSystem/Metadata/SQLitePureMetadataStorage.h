// The metadata database of one drive ("OrvaneLocalBackup.db"): one write connection and a pool of ten
// reader connections to the same file, one readers-writer lock, and the shared item cache in front of
// both sides. Every write is one immediate transaction on the write connection.
#pragma once

#include <atomic>
#include <chrono>
#include <vector>
#include <filesystem>
#include <memory>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Metadata/CacheableMetadataReader.h"
#include "FileSystem/Metadata/CacheableMetadataWriter.h"
#include "FileSystem/Metadata/MetadataMetrics.h"
#include "FileSystem/Metadata/MetadataStorage.h"
#include "FileSystem/Metadata/SQLitePureMetadataReader.h"
#include "FileSystem/Metadata/SQLitePureMetadataWriter.h"
#include "FileSystem/Metadata/ThreadsafeMetadataReaderPool.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Lock order: m_lock, then the pool's mutex, then the cache's mutex.
class SQLitePureMetadataStorage final : public MetadataStorage {
public:
    static constexpr const char* kDatabaseFileName = "OrvaneLocalBackup.db";
    static constexpr int kReaderConnections = 10;

    // path none: every connection opens its own private in-memory database (readers then see nothing of
    // the writer); the daemon always passes a path. Fails with the `open` error of any connection.
    static Expected<std::unique_ptr<SQLitePureMetadataStorage>> create(const std::optional<std::filesystem::path>& path);
    ~SQLitePureMetadataStorage() override;

    Status insertItems(const std::vector<FileSystemItem>& items, bool replace, Context context = {}) override;
    Status insertItemsSet(const MetadataItemSet& items, bool replace, Context context = {}) override;
    Status insertItem(const FileSystemItem& item, bool replace, Context context = {}) override;
    Status insertLearnedItem(const FileSystemItem& item, Context context = {}) override;
    Status deleteItems(const std::vector<FileSystemItem>& items, Context context = {}) override;
    Status deleteItem(const FileSystemItem& item, Context context = {}) override;
    Status deleteItemAtPath(const std::string& path, Context context = {}) override;
    Status move(const std::string& sourcePath, const std::string& destinationPath, Context context = {}) override;
    Status updateEntryId(const std::string& newEntryId, const std::string& oldEntryId, Context context = {}) override;
    Status storeListing(const MetadataListingChanges& changes, Context context = {}) override;
    Expected<FileSystemItem> itemAtPath(const std::string& path, Context context = {}) override;
    Expected<MetadataItemSet> contentsOfDirectoryAtPath(const std::string& path, Context context = {}) override;
    Expected<MetadataItemSet> contentsOfDirectoryWithEntryId(const std::string& entryId, Context context = {}) override;
    std::uint64_t writeCount() const override { return m_writeCount.load(std::memory_order_acquire); }
    // How many items the disk refused are kept to be written again.
    std::size_t keptCount() const;

    // How often kept items are tried again while no other call comes.
    static constexpr auto kKeptRetryPause = std::chrono::seconds(2);

    const ThreadsafeMetadataReaderPool& readerPool() const { return *m_readerPool; }
    // Reads report `read`, inserts, item deletes and entry-id updates `write`, deletes by path and moves
    // `update`, each with the call's context; inside them the SQL reader and writer report their statements
    // and the cacheable readers their cache hits and misses. None (the default): nothing is reported.
    void setMetricsAggregator(std::shared_ptr<MetadataMetricsAggregator> aggregator);

private:
    SQLitePureMetadataStorage() = default;
    struct KeptRetries;
    // Runs `work` in one immediate transaction under the write lock, after the kept items (a disk that
    // refuses those fails the write: nothing lands before them).
    Status write(const std::function<Status()>& work);
    // The same, telling `work` the write count before this write. With `keep`, a transaction the disk
    // refused keeps the item to be written again.
    Status writeCounted(const std::function<Status(std::uint64_t writesBefore)>& work, const FileSystemItem* keep = nullptr);
    // Writes the kept items in a transaction of their own when there are any (before a read).
    void writeKept();
    void scheduleKeptRetry();
    template <typename T>
    T timed(MetadataAction::Kind kind, Context context, const std::function<T()>& work);

    // Set once in create(). Declared so that users go before what they use. The write connection's
    // transactions and the readers' look-ups go under m_lock (exclusive and shared).
    std::unique_ptr<SQLiteDatabase> m_writeConnection PT_GUARDED_BY(m_lock);
    ThreadsafeMetadataCache m_cache;
    std::unique_ptr<SQLitePureMetadataReader> m_writeSideSQLReader;
    std::unique_ptr<SQLitePureMetadataWriter> m_sqlWriter;
    std::unique_ptr<SingleReaderPool> m_writeSidePool;
    std::unique_ptr<CacheableMetadataReader> m_writeSideReader;
    std::unique_ptr<CacheableMetadataWriter> m_writer;
    std::unique_ptr<ThreadsafeMetadataReaderPool> m_readerPool;
    std::unique_ptr<CacheableMetadataReader> m_reader PT_GUARDED_BY(m_lock);
    SharedMutex m_lock;
    // Raised under m_lock (exclusive) as each write transaction begins; read without it.
    std::atomic<std::uint64_t> m_writeCount{0};
    // Shared with the readers, the writer and the cacheable readers; made with the storage.
    const std::shared_ptr<MetadataMetricsReporter> m_metrics = std::make_shared<MetadataMetricsReporter>();
    // Items the disk refused (insertLearnedItem), in order; their count is read without the lock.
    std::vector<FileSystemItem> m_kept GUARDED_BY(m_lock);
    std::atomic<std::size_t> m_keptCount{0};
    // The timer's way to the storage, cut when it goes.
    std::shared_ptr<KeptRetries> m_retries;
};
