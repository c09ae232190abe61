#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"


#include "FileSystem/Metadata/MetadataStorageError.h"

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
    return storage;
}

SQLitePureMetadataStorage::~SQLitePureMetadataStorage()
{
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

Status SQLitePureMetadataStorage::writeCounted(const std::function<Status(std::uint64_t writesBefore)>& work)
{
    WriterMutexLock lock(m_lock);
    const std::uint64_t writesBefore = m_writeCount.fetch_add(1, std::memory_order_acq_rel);
    if (auto begun = m_writeConnection->execute("BEGIN IMMEDIATE TRANSACTION"); !begun)
        return std::unexpected(begun.error().toError());
    auto result = work(writesBefore);
    if (!result) {
        (void)m_writeConnection->execute("ROLLBACK TRANSACTION");
        // The cache was cleared only after writes that succeeded inside the rolled-back transaction.
        m_cache.removeAll();
        return result;
    }
    if (auto committed = m_writeConnection->execute("COMMIT TRANSACTION"); !committed) {
        (void)m_writeConnection->execute("ROLLBACK TRANSACTION");
        m_cache.removeAll();
        return std::unexpected(committed.error().toError());
    }
    return {};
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
    return timed<Expected<MetadataItemSet>>(MetadataAction::Kind::read, context, [&]() -> Expected<MetadataItemSet> {
        ReaderMutexLock lock(m_lock);
        return m_reader->contentsOfDirectoryAtPath(path);
    });
}

Expected<MetadataItemSet> SQLitePureMetadataStorage::contentsOfDirectoryWithEntryId(const std::string& entryId, Context context)
{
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
