#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"

#include <sqlite3.h>

#include "FileSystem/Metadata/MetadataStorageError.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// The write connection's last failure was the disk's: no room, or a write the file system refused.
bool refusedByDisk(sqlite3* connection)
{
    const int primary = sqlite3_extended_errcode(connection) & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

}  // namespace

// The retries' timer holds this, not the storage: a storage that went leaves nothing to write.
struct SQLitePureMetadataStorage::KeptRetries {
    Mutex mutex;
    SQLitePureMetadataStorage* storage GUARDED_BY(mutex) = nullptr;
    bool scheduled GUARDED_BY(mutex) = false;
    DispatchQueuePtr queue = DispatchQueue::createSerial("com.orvane.metadataKeptWrites");

    static void scheduleLocked(const std::shared_ptr<KeptRetries>& retries) REQUIRES(retries->mutex)
    {
        if (retries->scheduled)
            return;
        retries->scheduled = true;
        retries->queue->after(kKeptRetryPause, [weak = std::weak_ptr<KeptRetries>(retries)] {
            auto self = weak.lock();
            if (!self)
                return;
            MutexLock lock(self->mutex);
            self->scheduled = false;
            if (!self->storage)
                return;
            self->storage->writeKept();
            if (self->storage->keptCount() > 0)
                scheduleLocked(self);
        });
    }
};

Expected<std::unique_ptr<SQLitePureMetadataStorage>> SQLitePureMetadataStorage::create(
    const std::optional<std::filesystem::path>& path)
{
    std::optional<std::string> file;
    if (path)
        file = path->string();
    std::unique_ptr<SQLitePureMetadataStorage> storage(new SQLitePureMetadataStorage());
    auto metrics = storage->m_metrics;
    auto openReader = [file, metrics]() -> Expected<std::unique_ptr<MetadataReader>> {
        auto connection = SQLiteDatabase::open(file, SQLiteDatabase::kMetadataFlags);
        if (!connection)
            return std::unexpected(connection.error().toError());
        return std::make_unique<SQLitePureMetadataReader>(std::move(*connection), metrics);
    };
    auto writeConnection = SQLiteDatabase::open(file, SQLiteDatabase::kMetadataFlags);
    if (!writeConnection)
        return std::unexpected(writeConnection.error().toError());
    // A write-ahead log: each stored listing is one append instead of a rollback file made, synced and
    // deleted, and the readers' connections do not wait behind a commit. The log is not synced at each
    // commit (synchronous=NORMAL): a commit is in the log file once it returns, so it survives the daemon
    // being killed at any point after; only a power loss or a system crash may take the last commits back
    // (the database stays consistent, and the next listing asks the cloud again). A synced commit cost a
    // disk flush for every file created, written or renamed through the mount. An in-memory database
    // keeps its own journal.
    if (path) {
        if (auto logged = (*writeConnection)->execute("PRAGMA journal_mode=WAL"); !logged)
            return std::unexpected(logged.error().toError());
        if (auto relaxed = (*writeConnection)->execute("PRAGMA synchronous=NORMAL"); !relaxed)
            return std::unexpected(relaxed.error().toError());
    }
    SQLiteDatabase& connection = **writeConnection;  // kept by the storage below
    storage->m_writeConnection = std::move(*writeConnection);
    storage->m_writeSideSQLReader = std::make_unique<SQLitePureMetadataReader>(connection, metrics);
    storage->m_sqlWriter = std::make_unique<SQLitePureMetadataWriter>(connection, metrics);
    std::vector<std::unique_ptr<MetadataReader>> readers;
    for (int i = 0; i < kReaderConnections; ++i) {
        auto reader = openReader();
        if (!reader)
            return std::unexpected(reader.error());
        readers.push_back(std::move(*reader));
    }
    storage->m_writeSidePool = std::make_unique<SingleReaderPool>(*storage->m_writeSideSQLReader);
    storage->m_writeSideReader = std::make_unique<CacheableMetadataReader>(*storage->m_writeSidePool, storage->m_cache, metrics);
    storage->m_writer = std::make_unique<CacheableMetadataWriter>(*storage->m_sqlWriter, storage->m_cache);
    storage->m_readerPool = std::make_unique<ThreadsafeMetadataReaderPool>(openReader, std::move(readers));
    storage->m_reader = std::make_unique<CacheableMetadataReader>(*storage->m_readerPool, storage->m_cache, metrics);
    storage->m_retries = std::make_shared<KeptRetries>();
    {
        MutexLock lock(storage->m_retries->mutex);
        storage->m_retries->storage = storage.get();
    }
    return storage;
}

SQLitePureMetadataStorage::~SQLitePureMetadataStorage()
{
    if (m_retries) {
        // A retry under way ends first; none starts after.
        MutexLock lock(m_retries->mutex);
        m_retries->storage = nullptr;
    }
    // What the disk refused goes in now if it has room again.
    writeKept();
    // Statements go before the connection they were prepared on.
    m_reader.reset();
    m_readerPool.reset();
    m_writer.reset();
    m_writeSideReader.reset();
    m_writeSidePool.reset();
    m_sqlWriter.reset();
    m_writeSideSQLReader.reset();
    m_writeConnection.reset();
}

Status SQLitePureMetadataStorage::write(const std::function<Status()>& work)
{
    return writeCounted([&](std::uint64_t) { return work(); });
}

Status SQLitePureMetadataStorage::writeCounted(const std::function<Status(std::uint64_t writesBefore)>& work, const FileSystemItem* keep)
{
    bool keptNow = false;
    Status result;
    {
        WriterMutexLock lock(m_lock);
        const std::uint64_t writesBefore = m_writeCount.fetch_add(1, std::memory_order_acq_rel);
        auto refused = [&]() REQUIRES(m_lock) {
            if (!keep || !refusedByDisk(m_writeConnection->handle()))
                return;
            m_kept.push_back(*keep);
            m_keptCount.store(m_kept.size(), std::memory_order_release);
            keptNow = true;
        };
        result = [&]() REQUIRES(m_lock) -> Status {
            if (auto begun = m_writeConnection->execute("BEGIN IMMEDIATE TRANSACTION"); !begun) {
                refused();
                return std::unexpected(begun.error().toError());
            }
            // The items the disk refused before land first: a later write of the same row comes after them.
            // One that fails for another reason would have failed alone as well: it is dropped.
            Status done;
            for (auto item = m_kept.begin(); item != m_kept.end();) {
                if (done = m_writer->insertItem(*item, true); done) {
                    ++item;
                } else if (refusedByDisk(m_writeConnection->handle())) {
                    break;
                } else {
                    item = m_kept.erase(item);
                    done = {};
                }
            }
            if (done)
                done = work(writesBefore);
            if (!done) {
                refused();
                (void)m_writeConnection->execute("ROLLBACK TRANSACTION");
                // The cache was cleared only after writes that succeeded inside the rolled-back transaction.
                m_cache.removeAll();
                return done;
            }
            if (auto committed = m_writeConnection->execute("COMMIT TRANSACTION"); !committed) {
                refused();
                (void)m_writeConnection->execute("ROLLBACK TRANSACTION");
                m_cache.removeAll();
                return std::unexpected(committed.error().toError());
            }
            m_kept.clear();
            m_keptCount.store(0, std::memory_order_release);
            return {};
        }();
    }
    if (keptNow)
        scheduleKeptRetry();
    return result;
}

void SQLitePureMetadataStorage::writeKept()
{
    if (m_keptCount.load(std::memory_order_acquire) == 0)
        return;
    (void)write([] { return Status(); });
}

std::size_t SQLitePureMetadataStorage::keptCount() const { return m_keptCount.load(std::memory_order_acquire); }

void SQLitePureMetadataStorage::scheduleKeptRetry()
{
    MutexLock lock(m_retries->mutex);
    KeptRetries::scheduleLocked(m_retries);
}

Status SQLitePureMetadataStorage::insertItems(const std::vector<FileSystemItem>& items, bool replace, Context context)
{
    return timed<Status>(MetadataAction::Kind::write, context, [&]() -> Status {
        return write([&]() -> Status {
            for (const auto& item : items)
                TRY(m_writer->insertItem(item, replace));
            return {};
        });
    });
}

Status SQLitePureMetadataStorage::insertItemsSet(const MetadataItemSet& items, bool replace, Context context)
{
    return timed<Status>(MetadataAction::Kind::write, context, [&]() -> Status {
        return write([&]() -> Status {
            for (const auto& item : items)
                TRY(m_writer->insertItem(item, replace));
            return {};
        });
    });
}

Status SQLitePureMetadataStorage::insertItem(const FileSystemItem& item, bool replace, Context context)
{
    return timed<Status>(MetadataAction::Kind::write, context, [&]() -> Status {
        return write([&] { return m_writer->insertItem(item, replace); });
    });
}

Status SQLitePureMetadataStorage::insertLearnedItem(const FileSystemItem& item, Context context)
{
    return timed<Status>(MetadataAction::Kind::write, context, [&]() -> Status {
        return writeCounted([&](std::uint64_t) { return m_writer->insertItem(item, true); }, &item);
    });
}

Status SQLitePureMetadataStorage::deleteItems(const std::vector<FileSystemItem>& items, Context context)
{
    return timed<Status>(MetadataAction::Kind::write, context, [&]() -> Status {
        return write([&]() -> Status {
            for (const auto& item : items)
                TRY(m_writer->deleteItem(item));
            return {};
        });
    });
}

Status SQLitePureMetadataStorage::deleteItem(const FileSystemItem& item, Context context)
{
    return timed<Status>(MetadataAction::Kind::write, context, [&]() -> Status {
        return write([&] { return m_writer->deleteItem(item); });
    });
}

Status SQLitePureMetadataStorage::deleteItemAtPath(const std::string& path, Context context)
{
    return timed<Status>(MetadataAction::Kind::update, context, [&]() -> Status {
        return write([&]() -> Status {
            auto item = TRY(m_writeSideReader->itemAtPath(path));
            if (!item)
                return {};
            return m_writer->deleteItem(*item);
        });
    });
}

Status SQLitePureMetadataStorage::move(const std::string& sourcePath, const std::string& destinationPath, Context context)
{
    return timed<Status>(MetadataAction::Kind::update, context, [&]() -> Status {
        return write([&]() -> Status {
            auto item = TRY(m_writeSideReader->itemAtPath(sourcePath));
            if (!item)
                return {};
            return m_writer->moveItem(*item, destinationPath);
        });
    });
}

Status SQLitePureMetadataStorage::updateEntryId(const std::string& newEntryId, const std::string& oldEntryId, Context context)
{
    return timed<Status>(MetadataAction::Kind::write, context, [&]() -> Status {
        return write([&] { return m_writer->updateEntryId(newEntryId, oldEntryId); });
    });
}

Status SQLitePureMetadataStorage::storeListing(const MetadataListingChanges& changes, Context context)
{
    // An unchanged empty folder costs no write transaction.
    if (changes.renamedFolders.empty() && changes.changedEntryIds.empty() && changes.items.empty() &&
        (!changes.listedItems || changes.listedItems->empty()) && changes.lostFiles.empty())
        return {};
    return timed<Status>(MetadataAction::Kind::write, context, [&]() -> Status {
        return writeCounted([&](std::uint64_t writesBefore) -> Status {
            for (const auto& [source, destination] : changes.renamedFolders) {
                auto item = TRY(m_writeSideReader->itemAtPath(source));
                if (!item)
                    continue;
                // A destination whose parent has no row fails before any statement ran: the rename is
                // left out and the rest of the listing still goes in.
                if (auto moved = m_writer->moveItem(*item, destination);
                    !moved && !MetadataStorageError::isFileAtPathNotFound(moved.error()))
                    return moved;
            }
            for (const auto& [newEntryId, oldEntryId] : changes.changedEntryIds)
                TRY(m_writer->updateEntryId(newEntryId, oldEntryId));
            // The rows the caller read are still the table's when no write came since its read.
            const MetadataItemSet* readRows = changes.readRows && changes.renamedFolders.empty() &&
                                                      changes.changedEntryIds.empty() &&
                                                      writesBefore == changes.readRowsWriteCount
                                                  ? changes.readRows
                                                  : nullptr;
            std::vector<FileSystemItem> written;
            written.reserve(changes.items.size() + (changes.listedItems ? changes.listedItems->size() : 0));
            auto write = [&](const FileSystemItem& item) -> Status {
                auto stored = SQLitePureMetadataReader::itemAsStored(item);
                if (!readRows || !SQLitePureMetadataReader::readsAs(readRows, stored))
                    TRY(m_writer->insertItem(item, true));
                written.push_back(std::move(stored));
                return {};
            };
            // One row per path, the listed item's when both name it.
            if (changes.listedItems)
                for (const auto& item : *changes.listedItems)
                    TRY(write(item));
            for (const auto& item : changes.items)
                if (!changes.listedItems || !changes.listedItems->contains(item))
                    TRY(write(item));
            for (const auto& item : changes.lostFiles)
                TRY(m_writer->deleteItem(item));
            // The walk that follows a listing looks up every item it just stored: answered from memory
            // with what was written, not read back row by row (the inserts above emptied the cache).
            for (auto& item : written)
                m_writer->rememberWritten(std::move(item));
            return {};
        });
    });
}

Expected<FileSystemItem> SQLitePureMetadataStorage::itemAtPath(const std::string& path, Context context)
{
    writeKept();  // what the disk refused reads as written once it has room
    return timed<Expected<FileSystemItem>>(MetadataAction::Kind::read, context, [&]() -> Expected<FileSystemItem> {
        ReaderMutexLock lock(m_lock);
        auto item = TRY(m_reader->itemAtPath(path));
        if (!item)
            return std::unexpected(MetadataStorageError::fileAtPathNotFound(path));
        return std::move(*item);
    });
}

Expected<MetadataItemSet> SQLitePureMetadataStorage::contentsOfDirectoryAtPath(const std::string& path, Context context)
{
    writeKept();  // what the disk refused reads as written once it has room
    return timed<Expected<MetadataItemSet>>(MetadataAction::Kind::read, context, [&]() -> Expected<MetadataItemSet> {
        ReaderMutexLock lock(m_lock);
        return m_reader->contentsOfDirectoryAtPath(path);
    });
}

Expected<MetadataItemSet> SQLitePureMetadataStorage::contentsOfDirectoryWithEntryId(const std::string& entryId, Context context)
{
    writeKept();  // what the disk refused reads as written once it has room
    return timed<Expected<MetadataItemSet>>(MetadataAction::Kind::read, context, [&]() -> Expected<MetadataItemSet> {
        ReaderMutexLock lock(m_lock);
        return m_reader->contentsOfDirectoryWithEntryId(entryId);
    });
}

void SQLitePureMetadataStorage::setMetricsAggregator(std::shared_ptr<MetadataMetricsAggregator> aggregator)
{
    m_metrics->setAggregator(std::move(aggregator));
}

template <typename T>
T SQLitePureMetadataStorage::timed(MetadataAction::Kind kind, Context context, const std::function<T()>& work)
{
    return m_metrics->timed(kind, context, {}, work);
}
