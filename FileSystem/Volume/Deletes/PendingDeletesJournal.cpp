#include "FileSystem/Volume/Deletes/PendingDeletesJournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "Common/Database/SQLiteDatabase.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

// One row per removal not yet dealt with: what a delete at the next start needs (the item as it was
// known, its entry id to compare with the cloud's) and when it was removed (the date that keeps it hidden).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS pendingDeletes (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, "
    "type INTEGER NOT NULL, entryId TEXT NOT NULL, groupId TEXT, parentFolderId TEXT NOT NULL, "
    "uploadedBy TEXT NOT NULL, creationDate REAL, modificationDate REAL, removedAt REAL NOT NULL)";

Error journalError(const SQLiteError& error)
{
    // A disk with no room is told as such: the removal whose record it refused answers ENOSPC.
    if ((error.code & 0xff) == SQLITE_FULL)
        return posixError(ENOSPC, "Pending deletes journal: " + error.errorDescription());
    auto converted = error.toError();
    converted.message = "Pending deletes journal: " + converted.message;
    return converted;
}

// How often removals the file refused are tried again while no other write comes.
constexpr auto kRetryPause = std::chrono::seconds(2);

SQLiteResult<void> bindDate(SQLiteStatement& statement, std::optional<double> date)
{
    return date ? statement.bind(*date) : statement.bind(std::optional<std::string>());
}

}  // namespace

struct PendingDeletesJournal::State : std::enable_shared_from_this<State> {
    Mutex mutex;
    std::unique_ptr<SQLiteDatabase> database GUARDED_BY(mutex);
    std::set<std::int64_t> held GUARDED_BY(mutex);  // rows whose removal the file refused
    bool retryScheduled GUARDED_BY(mutex) = false;
    DispatchQueuePtr retryQueue = DispatchQueue::createSerial("com.orvane.pendingDeletesRetries");

    Status deleteLocked(const std::set<std::int64_t>& ids) REQUIRES(mutex)
    {
        auto body = [&]() REQUIRES(mutex) -> Status {
            for (auto id : ids) {
                auto remove = database->prepare("DELETE FROM pendingDeletes WHERE id = ?", id);
                if (!remove)
                    return makeUnexpected(journalError(remove.error()));
                if (auto done = (*remove)->stepDone(); !done)
                    return makeUnexpected(journalError(done.error()));
            }
            return {};
        };
        return ids.size() == 1 ? body() : database->transaction(body);
    }
    void retryLocked() REQUIRES(mutex)
    {
        if (!held.empty() && deleteLocked(held))
            held.clear();
    }
    void holdLocked(std::int64_t id) REQUIRES(mutex)
    {
        held.insert(id);
        scheduleRetryLocked();
    }
    void scheduleRetryLocked() REQUIRES(mutex)
    {
        if (retryScheduled)
            return;
        retryScheduled = true;
        retryQueue->after(kRetryPause, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->retryOnTimer();
        });
    }
    void retryOnTimer() EXCLUDES(mutex)
    {
        MutexLock lock(mutex);
        retryScheduled = false;
        retryLocked();
        if (!held.empty())
            scheduleRetryLocked();
    }
};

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
    auto state = std::make_shared<State>();
    {
        MutexLock lock(state->mutex);
        state->database = std::move(*database);
    }
    return std::unique_ptr<PendingDeletesJournal>(new PendingDeletesJournal(std::move(state)));
}

PendingDeletesJournal::PendingDeletesJournal(std::shared_ptr<State> state) : m_state(std::move(state)) {}

PendingDeletesJournal::~PendingDeletesJournal()
{
    // A daemon that ends writes the removals kept while it still can.
    MutexLock lock(m_state->mutex);
    m_state->retryLocked();
}

Expected<std::int64_t> PendingDeletesJournal::add(const FileSystemItem& item, double removedAt)
{
    MutexLock lock(m_state->mutex);
    m_state->retryLocked();
    auto insert = m_state->database->prepare(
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
    return sqlite3_last_insert_rowid(m_state->database->handle());
}

Status PendingDeletesJournal::remove(std::int64_t id)
{
    MutexLock lock(m_state->mutex);
    m_state->retryLocked();
    if (m_state->held.contains(id))
        return {};
    auto removed = m_state->deleteLocked({id});
    if (!removed) {
        m_state->holdLocked(id);
        removed.error().message += " (kept to try again)";
    }
    return removed;
}

Expected<std::vector<PendingDeletesJournal::Entry>> PendingDeletesJournal::pending()
{
    MutexLock lock(m_state->mutex);
    auto statement = m_state->database->prepare(
        "SELECT id, path, type, entryId, groupId, parentFolderId, uploadedBy, creationDate, modificationDate, removedAt "
        "FROM pendingDeletes ORDER BY id");
    if (!statement)
        return makeUnexpected(journalError(statement.error()));
    std::vector<Entry> entries;
    auto read = (*statement)->eachRow([&](sqlite3_stmt* row) REQUIRES(m_state->mutex) {
        if (m_state->held.contains(SQLiteStatement::integer(row, 0).value_or(0)))
            return;  // dealt with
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
