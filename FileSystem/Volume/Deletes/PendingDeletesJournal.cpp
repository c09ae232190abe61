#include "FileSystem/Volume/Deletes/PendingDeletesJournal.h"

#include <sqlite3.h>

#include "Common/Database/SQLiteDatabase.h"

namespace {

// One row per removal not yet dealt with: what a delete at the next start needs (the item as it was
// known, its entry id to compare with the cloud's) and when it was removed (the date that keeps it hidden).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS pendingDeletes (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, "
    "type INTEGER NOT NULL, entryId TEXT NOT NULL, groupId TEXT, parentFolderId TEXT NOT NULL, "
    "uploadedBy TEXT NOT NULL, creationDate REAL, modificationDate REAL, removedAt REAL NOT NULL)";

Error journalError(const SQLiteError& error)
{
    auto converted = error.toError();
    converted.message = "Pending deletes journal: " + converted.message;
    return converted;
}

SQLiteResult<void> bindDate(SQLiteStatement& statement, std::optional<double> date)
{
    return date ? statement.bind(*date) : statement.bind(std::optional<std::string>());
}

}  // namespace

Expected<std::unique_ptr<PendingDeletesJournal>> PendingDeletesJournal::open(const std::filesystem::path& folder)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    auto database = SQLiteDatabase::open((folder / kFileName).string(), SQLiteDatabase::kMetadataFlags);
    if (!database)
        return makeUnexpected(journalError(database.error()));
    // A commit is one append to the log, not synced: it survives the daemon's end at any point after it
    // returned, which is what an answered removal promises; removals come in bursts (rm -rf) that a
    // flush to the disk for each would slow down.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema})
        if (auto done = (*database)->execute(sql); !done)
            return makeUnexpected(journalError(done.error()));
    return std::unique_ptr<PendingDeletesJournal>(new PendingDeletesJournal(std::move(*database)));
}

PendingDeletesJournal::PendingDeletesJournal(std::unique_ptr<SQLiteDatabase> database) : m_database(std::move(database)) {}

PendingDeletesJournal::~PendingDeletesJournal() = default;

Expected<std::int64_t> PendingDeletesJournal::add(const FileSystemItem& item, double removedAt)
{
    MutexLock lock(m_mutex);
    auto insert = m_database->prepare(
        "INSERT INTO pendingDeletes (path, type, entryId, groupId, parentFolderId, uploadedBy, creationDate, "
        "modificationDate, removedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        std::optional<std::string>(item.path()), static_cast<std::int64_t>(item.type()),
        std::optional<std::string>(item.entryID()), item.groupID(), std::optional<std::string>(item.parentFolderID()),
        std::optional<std::string>(item.uploadedBy()));
    if (!insert)
        return makeUnexpected(journalError(insert.error()));
    SQLiteResult<void> done = bindDate(**insert, item.creationDate());
    if (done)
        done = bindDate(**insert, item.modificationDate());
    if (done)
        done = (*insert)->bind(removedAt);
    if (done)
        done = (*insert)->stepDone();
    if (!done)
        return makeUnexpected(journalError(done.error()));
    return sqlite3_last_insert_rowid(m_database->handle());
}

Status PendingDeletesJournal::remove(std::int64_t id)
{
    MutexLock lock(m_mutex);
    auto remove = m_database->prepare("DELETE FROM pendingDeletes WHERE id = ?", id);
    if (!remove)
        return makeUnexpected(journalError(remove.error()));
    if (auto done = (*remove)->stepDone(); !done)
        return makeUnexpected(journalError(done.error()));
    return {};
}

Expected<std::vector<PendingDeletesJournal::Entry>> PendingDeletesJournal::pending()
{
    MutexLock lock(m_mutex);
    auto statement = m_database->prepare(
        "SELECT id, path, type, entryId, groupId, parentFolderId, uploadedBy, creationDate, modificationDate, removedAt "
        "FROM pendingDeletes ORDER BY id");
    if (!statement)
        return makeUnexpected(journalError(statement.error()));
    std::vector<Entry> entries;
    auto read = (*statement)->eachRow([&](sqlite3_stmt* row) {
        auto type = fileSystemItemTypeFromRawValue(static_cast<int>(SQLiteStatement::integer(row, 2).value_or(0)));
        FileSystemItem item(SQLiteStatement::text(row, 1).value_or(""), SQLiteStatement::text(row, 4),
                            SQLiteStatement::text(row, 3).value_or(""), SQLiteStatement::text(row, 5).value_or(""),
                            type.value_or(FileSystemItemType::file), SQLiteStatement::text(row, 6).value_or(""));
        item.setCreationDate(SQLiteStatement::real(row, 7));
        item.setModificationDate(SQLiteStatement::real(row, 8));
        entries.push_back({SQLiteStatement::integer(row, 0).value_or(0), std::move(item),
                           SQLiteStatement::real(row, 9).value_or(0)});
    });
    if (!read)
        return makeUnexpected(journalError(read.error()));
    return entries;
}
