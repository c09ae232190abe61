/*
 * Keeps a durable list, in an SQLite table, of files whose upload has yet to be taken over or
 * ended. A written file first gets a note under an id made from its path; when its upload is
 * prepared, record replaces that note with an entry under the upload's id. Commands pass through
 * handle, which adds or removes entries around the call to the next handler, and pending lists
 * what is left. One mutex guards the database and the in-memory set of noted paths, and methods
 * ending in Locked expect it to be held.
 */
#include "FileSystem/DaemonTransfers/UploadHandOffJournal.h"

#include <sqlite3.h>

#include "Common/Database/SQLiteDatabase.h"
#include "Upload/UploadCommands.h"

namespace {

// The unique id lets INSERT OR REPLACE overwrite an earlier entry. The sequence gives pending its
// order, and a row that is replaced or put back gets a new number, so it moves to the end.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS handOffs (sequence INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
    "cloudPath TEXT NOT NULL, groupId TEXT, entryId TEXT)";

Error journalError(const SQLiteError& error)
{
    auto converted = error.toError();
    converted.message = "Upload hand-off journal: " + converted.message;
    return converted;
}

}  // namespace

Expected<std::shared_ptr<UploadHandOffJournal>> UploadHandOffJournal::open(const std::filesystem::path& folder,
                                                                           std::shared_ptr<Logger> logger,
                                                                           PreparedRecordExists preparedRecordExists)
{
    std::error_code code;
    // The error code is not examined: if the folder is still missing, opening the database fails
    // and that error is returned.
    std::filesystem::create_directories(folder, code);
    auto database = SQLiteDatabase::open((folder / kFileName).string(), SQLiteDatabase::kMetadataFlags);
    if (!database)
        return makeUnexpected(journalError(database.error()));
    // Every written file adds a note here before its close() returns: with a write-ahead log a commit is
    // one append and one sync of the log, still durable at each commit.
    if (auto logged = (*database)->execute("PRAGMA journal_mode=WAL"); !logged)
        return makeUnexpected(journalError(logged.error()));
    // An existing table is kept, so entries left by an earlier run are still there for pending.
    if (auto created = (*database)->execute(kSchema); !created)
        return makeUnexpected(journalError(created.error()));
    return std::shared_ptr<UploadHandOffJournal>(
        new UploadHandOffJournal(std::move(*database), std::move(logger), std::move(preparedRecordExists)));
}

UploadHandOffJournal::UploadHandOffJournal(std::unique_ptr<SQLiteDatabase> database, std::shared_ptr<Logger> logger,
                                           PreparedRecordExists preparedRecordExists)
    : m_logger(std::move(logger)), m_preparedRecordExists(std::move(preparedRecordExists)), m_database(std::move(database))
{
}

UploadHandOffJournal::~UploadHandOffJournal() = default;

// The id depends on the path alone, so "/docs/a.txt" gives "written:/docs/a.txt" and a path has at
// most one note. An empty path gives the bare prefix, which forgetLocked uses to recognise notes.
std::string UploadHandOffJournal::writtenFileId(const std::string& cloudPath)
{
    // Upload ids are UUIDs: no prepared record ever carries this id.
    return "written:" + cloudPath;
}

Status UploadHandOffJournal::insertLocked(const Entry& entry)
{
    auto insert = m_database->prepare("INSERT OR REPLACE INTO handOffs (id, cloudPath, groupId, entryId) VALUES (?, ?, ?, ?)",
                                      std::optional<std::string>(entry.id), std::optional<std::string>(entry.cloudPath),
                                      entry.groupId, entry.entryId);
    if (!insert)
        return makeUnexpected(journalError(insert.error()));
    if (auto done = (*insert)->stepDone(); !done)
        return makeUnexpected(journalError(done.error()));
    return {};
}

Status UploadHandOffJournal::record(const Entry& entry)
{
    std::lock_guard lock(m_mutex);
    // One transaction covers both statements, so the path's note goes together with the arrival of
    // the upload's entry.
    auto stored = m_database->transaction([&]() -> Status {
        if (auto inserted = insertLocked(entry); !inserted)
            return inserted;
        auto note = m_database->prepare("DELETE FROM handOffs WHERE id = ?", std::optional<std::string>(writtenFileId(entry.cloudPath)));
        if (!note)
            return makeUnexpected(journalError(note.error()));
        if (auto done = (*note)->stepDone(); !done)
            return makeUnexpected(journalError(done.error()));
        return {};
    });
    // The path leaves the set only once the change is stored. If it stayed in the set, the next
    // write to that file would be taken as already noted and leave no row.
    if (stored)
        m_notedPaths.erase(entry.cloudPath);
    return stored;
}

Status UploadHandOffJournal::noteWrittenFile(const std::string& cloudPath, const std::optional<std::string>& entryId)
{
    std::lock_guard lock(m_mutex);
    // Further writes to a noted path return without touching the database, and the row keeps the
    // entry id of the first note. The set lives in memory only, so after a restart the first write
    // replaces the row once more.
    if (m_notedPaths.contains(cloudPath))
        return {};
    if (auto inserted = insertLocked({writtenFileId(cloudPath), cloudPath, std::nullopt, entryId}); !inserted)
        return inserted;
    // The path is added after the insert succeeded, so a failed note is tried again at the next
    // write.
    m_notedPaths.insert(cloudPath);
    return {};
}

void UploadHandOffJournal::forgetLocked(const std::string& id)
{
    auto statement = m_database->prepare("DELETE FROM handOffs WHERE id = ?", std::optional<std::string>(id));
    if (statement && (*statement)->stepDone()) {
        // The set follows the table only after a successful delete. For "written:/a" the prefix is
        // 8 characters long, so "/a" is erased from the set.
        if (id.starts_with(writtenFileId("")))
            m_notedPaths.erase(id.substr(writtenFileId("").size()));
        return;
    }
    // A failed delete is only logged; the row stays and pending lists it again.
    if (m_logger)
        m_logger->error("Unable to update the upload hand-off journal", {{"error", m_database->lastErrorMessage()}});
}

void UploadHandOffJournal::forget(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    forgetLocked(id);
}

namespace {
// The column numbers rely on both SELECT statements naming id, cloudPath, groupId and entryId in
// this order. The last two may be NULL and stay optional.
UploadHandOffJournal::Entry entryOf(sqlite3_stmt* row)
{
    return UploadHandOffJournal::Entry{SQLiteStatement::text(row, 0).value_or(""), SQLiteStatement::text(row, 1).value_or(""),
                                       SQLiteStatement::text(row, 2), SQLiteStatement::text(row, 3)};
}
}  // namespace

// A failed query looks the same to the caller as an id that is not there.
std::optional<UploadHandOffJournal::Entry> UploadHandOffJournal::findLocked(const std::string& id)
{
    auto statement = m_database->prepare("SELECT id, cloudPath, groupId, entryId FROM handOffs WHERE id = ?",
                                         std::optional<std::string>(id));
    if (!statement)
        return std::nullopt;
    auto rows = (*statement)->rows<Entry>(entryOf);
    if (!rows || rows->empty())
        return std::nullopt;
    return rows->front();
}

std::optional<UploadHandOffJournal::Entry> UploadHandOffJournal::take(const std::string& id)
{
    // The lookup and the delete share one lock, so no other journal call comes between them. The
    // entry is returned even when its delete failed.
    std::lock_guard lock(m_mutex);
    auto entry = findLocked(id);
    if (entry)
        forgetLocked(id);
    return entry;
}

std::vector<UploadHandOffJournal::Entry> UploadHandOffJournal::pending()
{
    std::lock_guard lock(m_mutex);
    auto statement = m_database->prepare("SELECT id, cloudPath, groupId, entryId FROM handOffs ORDER BY sequence");
    if (!statement)
        return {};
    auto rows = (*statement)->rows<Entry>(entryOf);
    // A failed read gives an empty list, just as an empty journal does.
    return rows ? *rows : std::vector<Entry>{};
}

// The mutex is never held while next runs: record, forget and take each lock for themselves. The
// handlers behind it may therefore call the journal without deadlocking, and a slow one does not
// block noteWrittenFile.
Status UploadHandOffJournal::handle(const cqrs::CommandPtr& command, const Next& next)
{
    if (auto prepare = command->as<upload::PrepareUploadCommand>()) {
        // Recorded before the engine sees it; a file the journal cannot record still goes to the engine.
        Entry entry{prepare->id, prepare->cloudPath, prepare->groupId, prepare->entryId};
        if (auto recorded = record(entry); !recorded && m_logger)
            m_logger->error("Unable to record the upload hand-off", {{"path", prepare->cloudPath}, {"error", recorded.error().message}});
        auto handled = next(command);
        // A preparation that was refused will not be followed by an upload, so its entry must not
        // linger.
        if (!handled)
            forget(prepare->id);
        return handled;
    }
    if (auto finished = command->as<upload::ReportUploadFinishedCommand>()) {
        // The upload has ended, whatever the engine records next: the entry goes first. An end the engine
        // could not record puts it back as it was.
        auto entry = take(finished->id);
        auto handled = next(command);
        // An id without an entry has nothing to restore. The lock is taken only now, after next
        // has returned, because insertLocked does not take it.
        if (!handled && entry) {
            std::lock_guard lock(m_mutex);
            if (auto restored = insertLocked(*entry); !restored && m_logger)
                m_logger->error("Unable to record the upload hand-off", {{"path", entry->cloudPath}, {"error", restored.error().message}});
        }
        return handled;
    }
    std::optional<std::string> ended;  // the preparation ended without an upload
    std::optional<std::string> ready;  // the upload may go on: its prepared record was written before
    if (auto failure = command->as<upload::ReportUploadPreparationFailureCommand>())
        ended = failure->id;
    else if (auto refused = command->as<upload::ReportUploadPreinvalidatedCommand>())
        ended = refused->id;
    else if (auto settled = command->as<upload::ReportUploadReadyCommand>())
        ready = settled->id;
    // Other commands pass through with both ids empty and change nothing. For the three reports
    // above, the entry is dropped only after next succeeded, so a report that could not be handled
    // leaves it in pending.
    auto handled = next(command);
    if (ended && handled)
        forget(*ended);
    // A record still missing keeps the entry; the next start tells.
    if (ready && handled && m_preparedRecordExists && m_preparedRecordExists(*ready))
        forget(*ready);
    return handled;
}
