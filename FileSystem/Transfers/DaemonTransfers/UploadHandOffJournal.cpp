#include "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <map>
#include <utility>

#include "Common/Database/SQLiteDatabase.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadJson.h"

namespace {

// One tree of rows, found by their id: every hand-over inserts and removes a few entries by id, and each
// such step writes the one page that holds the row (a table with rows of its own and an index of the ids
// wrote two, and a counter of AUTOINCREMENT a third). Entries come back in the order of `sequence`, which
// the journal gives out itself: one more than the highest there, so a new entry follows every entry kept.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS handOffs (id TEXT NOT NULL PRIMARY KEY, sequence INTEGER NOT NULL, "
    "cloudPath TEXT NOT NULL, groupId TEXT, entryId TEXT) WITHOUT ROWID";

// A journal of an earlier version keeps its entries in a table with rows of their own: they move to the
// table above, in their order, in one transaction.
constexpr const char* kEarlierSchemaQuery =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'handOffs' AND sql NOT LIKE '%WITHOUT ROWID%'";
constexpr const char* kMoveFromEarlierSchema =
    "CREATE TABLE handOffsById (id TEXT NOT NULL PRIMARY KEY, sequence INTEGER NOT NULL, cloudPath TEXT NOT NULL, "
    "groupId TEXT, entryId TEXT) WITHOUT ROWID;"
    "INSERT INTO handOffsById (id, sequence, cloudPath, groupId, entryId) "
    "SELECT id, sequence, cloudPath, groupId, entryId FROM handOffs;"
    "DROP TABLE handOffs;"
    "ALTER TABLE handOffsById RENAME TO handOffs";

// The sends of uploads, by upload id (added after the hand-overs: a journal without the table gets it
// empty, so that its uploads count as never sent).
constexpr const char* kSendsSchema =
    "CREATE TABLE IF NOT EXISTS sends (id TEXT NOT NULL PRIMARY KEY, sentAt REAL NOT NULL, fileSize INTEGER NOT NULL, "
    "modifiedSecond INTEGER NOT NULL) WITHOUT ROWID";

constexpr const char* kRemovalsSchema =
    "CREATE TABLE IF NOT EXISTS removals (sequence INTEGER PRIMARY KEY AUTOINCREMENT, cloudPath TEXT NOT NULL UNIQUE)";

Error journalError(const SQLiteError& error)
{
    // A disk with no room is told as such: the close whose note it refused answers ENOSPC.
    if (error.code == SQLITE_FULL)
        return posixError(ENOSPC, "Upload hand-off journal: " + error.errorDescription());
    auto converted = error.toError();
    converted.message = "Upload hand-off journal: " + converted.message;
    return converted;
}

// Pages in the log from which on it is copied into the file: SQLite's own default.
constexpr int kCheckpointPages = 1000;
// A log this long (about 64 MiB) is copied by the commit that made it so: the log starts again only after
// a checkpoint that no commit overtook, so while commits never pause it would grow without end. A burst of
// a few thousand files written stays below it.
constexpr int kLongestLogPages = 16 * kCheckpointPages;
// What a log that started again is cut back to, after a burst made it long: SQLite's default page size
// times kCheckpointPages.
constexpr const char* kLogSizeLimit = "PRAGMA journal_size_limit=4096000";
// The least time between two checkpoints in the background: while commits go on, a long log is copied
// in steps of at least this much, not after every commit.
constexpr auto kCheckpointPause = std::chrono::milliseconds(50);
// How often removals the file refused are tried again while no other write comes: a disk that has room
// again has the stale rows gone within this.
constexpr auto kRetryPause = std::chrono::seconds(2);

}  // namespace

// The checkpoints of the journal's log. A commit that leaves the log at kCheckpointPages or more asks for
// one unless one is asked already; it runs on the queue through the connection here (a passive checkpoint:
// commits go on meanwhile, and the log starts again from its beginning at the first commit after a
// checkpoint that copied all of it, which a later commit asks for while the log is still long). Held by
// the journal and by a checkpoint under way, which may end after the journal is gone.
struct UploadHandOffJournal::Checkpoints : std::enable_shared_from_this<Checkpoints> {
    std::unique_ptr<SQLiteDatabase> connection;  // used on the queue only
    DispatchQueuePtr queue;
    std::shared_ptr<Logger> logger;
    std::atomic<bool> asked = false;  // a checkpoint is queued, running or pausing

    // SQLite's log hook of the journal's connection: on the committing thread, right after a commit, with
    // the pages the log holds now.
    static int committed(void* context, sqlite3* database, const char* name, int pages)
    {
        auto* self = static_cast<Checkpoints*>(context);
        if (pages >= kLongestLogPages)
            (void)sqlite3_wal_checkpoint_v2(database, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        else if (pages >= kCheckpointPages && !self->asked.exchange(true))
            self->queue->async([self = self->shared_from_this()] { self->run(); });
        return SQLITE_OK;
    }
    void run()
    {
        int result = sqlite3_wal_checkpoint_v2(connection->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (result != SQLITE_OK && result != SQLITE_BUSY && logger)
            logger->error("Unable to checkpoint the upload hand-off journal", {{"error", connection->lastErrorMessage()}});
        queue->after(kCheckpointPause, [self = shared_from_this()] { self->asked = false; });
    }
};

Expected<std::shared_ptr<UploadHandOffJournal>> UploadHandOffJournal::open(const std::filesystem::path& folder,
                                                                           std::shared_ptr<Logger> logger,
                                                                           PreparedRecordExists preparedRecordExists)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    auto database = SQLiteDatabase::open((folder / kFileName).string(), SQLiteDatabase::kMetadataFlags);
    if (!database)
        return makeUnexpected(journalError(database.error()));
    // Every written file adds a note here before its close() returns: with a write-ahead log a commit is
    // one append to the log. The log is not synced at each commit (synchronous=NORMAL): a committed
    // transaction is in the log file once the commit returns, so it survives the daemon being killed
    // (SIGKILL, a crash) at any point after, which is what a returned close() promises here. Only a power
    // loss or a system crash may take the last commits back (the log is synced at each checkpoint); the
    // journal stays consistent then. A synced commit cost a disk flush for every file written.
    if (auto logged = (*database)->execute("PRAGMA journal_mode=WAL"); !logged)
        return makeUnexpected(journalError(logged.error()));
    if (auto relaxed = (*database)->execute("PRAGMA synchronous=NORMAL"); !relaxed)
        return makeUnexpected(journalError(relaxed.error()));
    if (auto limited = (*database)->execute(kLogSizeLimit); !limited)
        return makeUnexpected(journalError(limited.error()));
    // The one number a query answers (0 for no row); its statement is finalized before the next step.
    auto number = [&](const char* sql) -> SQLiteResult<std::int64_t> {
        auto statement = (*database)->prepare(sql);
        if (!statement)
            return std::unexpected(statement.error());
        auto rows = (*statement)->rows<std::int64_t>([](sqlite3_stmt* row) { return sqlite3_column_int64(row, 0); });
        if (!rows)
            return std::unexpected(rows.error());
        return rows->empty() ? 0 : rows->front();
    };
    auto earlier = number(kEarlierSchemaQuery);
    if (!earlier)
        return makeUnexpected(journalError(earlier.error()));
    if (*earlier > 0) {
        auto moved = (*database)->transaction([&]() -> Status {
            if (auto done = (*database)->execute(kMoveFromEarlierSchema); !done)
                return makeUnexpected(journalError(done.error()));
            return {};
        });
        if (!moved)
            return makeUnexpected(moved.error());
    }
    if (auto created = (*database)->execute(kSchema); !created)
        return makeUnexpected(journalError(created.error()));
    auto highest = number("SELECT COALESCE(MAX(sequence), 0) FROM handOffs");
    if (!highest)
        return makeUnexpected(journalError(highest.error()));
    const std::int64_t nextSequence = *highest + 1;
    if (auto created = (*database)->execute(kRemovalsSchema); !created)
        return makeUnexpected(journalError(created.error()));
    if (auto created = (*database)->execute(kSendsSchema); !created)
        return makeUnexpected(journalError(created.error()));
    // The log's checkpoint syncs the log and the file, which takes milliseconds: done by the commit that
    // filled the log, it would hold the journal (and every close waiting for its note) that long.
    auto checkpointer = SQLiteDatabase::open((folder / kFileName).string(), SQLiteDatabase::kMetadataFlags);
    if (!checkpointer)
        return makeUnexpected(journalError(checkpointer.error()));
    if (auto relaxed = (*checkpointer)->execute("PRAGMA synchronous=NORMAL"); !relaxed)
        return makeUnexpected(journalError(relaxed.error()));
    auto checkpoints = std::make_shared<Checkpoints>();
    checkpoints->connection = std::move(*checkpointer);
    checkpoints->queue = DispatchQueue::createSerial("com.orvane.uploadHandOffCheckpoints");
    checkpoints->logger = logger;
    // Replaces SQLite's own hook, which checkpoints on the committing thread.
    sqlite3_wal_hook((*database)->handle(), &Checkpoints::committed, checkpoints.get());
    auto journal = std::shared_ptr<UploadHandOffJournal>(new UploadHandOffJournal(std::move(*database), std::move(checkpoints),
                                                                                  std::move(logger), std::move(preparedRecordExists),
                                                                                  nextSequence));
    MutexLock lock(journal->m_mutex);
    journal->m_self = journal;
    return journal;
}

UploadHandOffJournal::UploadHandOffJournal(std::unique_ptr<SQLiteDatabase> database, std::shared_ptr<Checkpoints> checkpoints,
                                           std::shared_ptr<Logger> logger, PreparedRecordExists preparedRecordExists,
                                           std::int64_t nextSequence)
    : m_logger(std::move(logger)), m_preparedRecordExists(std::move(preparedRecordExists)),
      m_checkpoints(std::move(checkpoints)), m_database(std::move(database)), m_nextSequence(nextSequence),
      m_retryQueue(DispatchQueue::createSerial("com.orvane.uploadHandOffRetries"))
{
}

// m_database goes before m_checkpoints, which its hook points at; a checkpoint under way ends on its own.
// A retry due later finds the journal gone.
UploadHandOffJournal::~UploadHandOffJournal()
{
    // A daemon that ends writes the removals kept while it still can.
    MutexLock lock(m_mutex);
    retryHeldLocked();
}

bool UploadHandOffJournal::heldLocked(Table table, const std::string& key) const
{
    return std::find(m_held.begin(), m_held.end(), HeldRemoval{table, key}) != m_held.end();
}

void UploadHandOffJournal::holdLocked(Table table, const std::string& key, const std::string& error)
{
    if (!heldLocked(table, key)) {
        m_held.push_back({table, key});
        if (m_logger)
            m_logger->error("Unable to update the upload hand-off journal: kept to try again",
                            {{"error", error}, {"kept", m_held.size()}});
    }
    scheduleRetryLocked();
}

void UploadHandOffJournal::supersedeLocked(Table table, const std::string& key)
{
    std::erase(m_held, HeldRemoval{table, key});
    if (table == Table::handOffs)
        m_standIns.erase(key);  // the row is a newer note's now
}

void UploadHandOffJournal::releaseStandInsLocked(const std::string& id)
{
    std::vector<std::string> notes;
    for (const auto& [note, upload] : m_standIns)
        if (upload == id)
            notes.push_back(note);
    for (const auto& note : notes) {
        m_standIns.erase(note);
        forgetLocked(note);
    }
}

void UploadHandOffJournal::retryHeldLocked()
{
    if (m_held.empty())
        return;
    auto written = m_database->transaction([&]() REQUIRES(m_mutex) -> Status {
        for (const auto& held : m_held) {
            Status removed;
            switch (held.table) {
            case Table::handOffs:
                removed = deleteLocked(held.key);
                break;
            case Table::sends:
                removed = deleteSendLocked(held.key);
                break;
            case Table::removals:
                removed = deleteRemovalLocked(held.key);
                break;
            }
            if (!removed)
                return removed;
        }
        return {};
    });
    if (!written)
        return;
    if (m_logger)
        m_logger->info("The upload hand-off journal wrote the removals it kept", {{"count", m_held.size()}});
    m_held.clear();
}

void UploadHandOffJournal::scheduleRetryLocked()
{
    if (m_retryScheduled)
        return;
    m_retryScheduled = true;
    m_retryQueue->after(kRetryPause, [weak = m_self] {
        if (auto self = weak.lock())
            self->retryOnTimer();
    });
}

void UploadHandOffJournal::retryOnTimer()
{
    MutexLock lock(m_mutex);
    m_retryScheduled = false;
    retryHeldLocked();
    if (!m_held.empty())
        scheduleRetryLocked();
}

std::string UploadHandOffJournal::writtenFileId(const std::string& cloudPath)
{
    // Upload ids are UUIDs: no prepared record ever carries this id.
    return "written:" + cloudPath;
}

std::string UploadHandOffJournal::releasedFileId(const std::string& cloudPath)
{
    return "released:" + cloudPath;
}

bool UploadHandOffJournal::isUnreleasedWrite(const Entry& entry)
{
    return entry.id == writtenFileId(entry.cloudPath);
}

SQLiteResult<SQLiteStatement*> UploadHandOffJournal::cachedLocked(std::unique_ptr<SQLiteStatement>& slot, const char* sql)
{
    if (slot) {
        slot->reset();
        return slot.get();
    }
    auto prepared = m_database->prepare(sql);
    if (!prepared)
        return std::unexpected(prepared.error());
    slot = std::move(*prepared);
    return slot.get();
}

Status UploadHandOffJournal::insertLocked(const Entry& entry)
{
    auto insert = cachedLocked(m_insert, "INSERT OR REPLACE INTO handOffs (id, sequence, cloudPath, groupId, entryId) VALUES (?, ?, ?, ?, ?)");
    if (!insert)
        return makeUnexpected(journalError(insert.error()));
    SQLiteResult<void> done = (*insert)->bind(std::optional<std::string>(entry.id));
    if (done)
        done = (*insert)->bind(m_nextSequence++);  // a number left unused by a failure leaves a gap only
    if (!done)
        return makeUnexpected(journalError(done.error()));
    for (const auto& value : {std::optional<std::string>(entry.cloudPath), entry.groupId, entry.entryId})
        if (done = (*insert)->bind(value); !done)
            return makeUnexpected(journalError(done.error()));
    if (done = (*insert)->stepDone(); !done)
        return makeUnexpected(journalError(done.error()));
    return {};
}

Status UploadHandOffJournal::deleteByKeyLocked(std::unique_ptr<SQLiteStatement>& slot, const char* sql, const std::string& key)
{
    auto remove = cachedLocked(slot, sql);
    if (!remove)
        return makeUnexpected(journalError(remove.error()));
    SQLiteResult<void> done = (*remove)->bind(std::optional<std::string>(key));
    if (done)
        done = (*remove)->stepDone();
    if (!done)
        return makeUnexpected(journalError(done.error()));
    return {};
}

Status UploadHandOffJournal::deleteLocked(const std::string& id)
{
    return deleteByKeyLocked(m_delete, "DELETE FROM handOffs WHERE id = ?", id);
}

Status UploadHandOffJournal::deleteSendLocked(const std::string& id)
{
    return deleteByKeyLocked(m_forgetSend, "DELETE FROM sends WHERE id = ?", id);
}

Status UploadHandOffJournal::deleteRemovalLocked(const std::string& cloudPath)
{
    auto remove = m_database->prepare("DELETE FROM removals WHERE cloudPath = ?", std::optional<std::string>(cloudPath));
    if (!remove)
        return makeUnexpected(journalError(remove.error()));
    if (auto done = (*remove)->stepDone(); !done)
        return makeUnexpected(journalError(done.error()));
    return {};
}

Status UploadHandOffJournal::record(const Entry& entry)
{
    MutexLock lock(m_mutex);
    retryHeldLocked();
    auto stored = m_database->transaction([&]() REQUIRES(m_mutex) -> Status {
        if (auto inserted = insertLocked(entry); !inserted)
            return inserted;
        if (auto removed = deleteLocked(releasedFileId(entry.cloudPath)); !removed)
            return removed;
        return deleteLocked(writtenFileId(entry.cloudPath));
    });
    if (stored) {
        for (const auto& id : {entry.id, releasedFileId(entry.cloudPath), writtenFileId(entry.cloudPath)})
            supersedeLocked(Table::handOffs, id);
    } else {
        // The path's notes stay in the file: a start after a kill hands the file over by them. They are
        // this upload's now, and go when its entry would have gone. A later open of the path writes a note
        // of its own (which ends the link) rather than count on a row this upload's end removes.
        for (const auto& id : {releasedFileId(entry.cloudPath), writtenFileId(entry.cloudPath)})
            m_standIns[id] = entry.id;
    }
    forgetNotedPath(entry.cloudPath);
    return stored;
}

Status UploadHandOffJournal::noteReleasedFile(const std::string& cloudPath, const std::optional<std::string>& entryId)
{
    MutexLock lock(m_mutex);
    retryHeldLocked();
    // One statement, so one commit: the note of the unreleased write, when there is one, becomes the note of
    // the released file (which replaces an earlier note of the released file at the path, as an insert
    // would); without one, the released file's note is inserted. Either way the file then holds exactly
    // what an insert of the released note and a delete of the written one leave.
    const Entry released{releasedFileId(cloudPath), cloudPath, std::nullopt, entryId};
    auto update = cachedLocked(m_release, "UPDATE OR REPLACE handOffs SET id = ?, sequence = ?, cloudPath = ?, groupId = NULL, "
                                          "entryId = ? WHERE id = ?");
    if (!update)
        return makeUnexpected(journalError(update.error()));
    SQLiteResult<void> done = (*update)->bind(std::optional<std::string>(released.id));
    if (done)
        done = (*update)->bind(m_nextSequence);
    for (const auto& value : {std::optional<std::string>(cloudPath), entryId, std::optional<std::string>(writtenFileId(cloudPath))})
        if (done)
            done = (*update)->bind(value);
    if (done)
        done = (*update)->stepDone();
    if (!done)
        return makeUnexpected(journalError(done.error()));
    // The file holds the released note and no written one: whatever removal of either was kept is void.
    auto replaced = [&]() REQUIRES(m_mutex) {
        supersedeLocked(Table::handOffs, released.id);
        supersedeLocked(Table::handOffs, writtenFileId(cloudPath));
        forgetNotedPath(cloudPath);
    };
    if (sqlite3_changes(m_database->handle()) > 0) {
        ++m_nextSequence;
        replaced();
        return {};
    }
    auto inserted = insertLocked(released);  // takes the same sequence number
    if (inserted)
        replaced();
    return inserted;
}

void UploadHandOffJournal::forgetNotedPath(const std::string& cloudPath)
{
    MutexLock noted(m_notedMutex);
    m_notedPaths.erase(cloudPath);
}

Status UploadHandOffJournal::noteWrittenFile(const std::string& cloudPath, const std::optional<std::string>& entryId)
{
    // A path noted already keeps its note (every close of a written file asks again): answered without
    // the queue of notes and the connection, which a hand-over may hold meanwhile. A removal of the note
    // that runs now counts as coming after this question.
    {
        MutexLock noted(m_notedMutex);
        if (m_notedPaths.contains(cloudPath))
            return {};
    }
    auto note = std::make_shared<QueuedNote>();
    note->entry = {writtenFileId(cloudPath), cloudPath, std::nullopt, entryId};
    MutexLock lock(m_notesMutex);
    m_queuedNotes.push_back(note);
    // Group commit: while a commit runs, the notes queued meanwhile wait for it to end; then one of their
    // closes writes them all in the next one. A close leaves only once the commit holding its note ended.
    while (!note->done) {
        if (m_committingNotes) {
            m_notesCommitted.wait(lock);
            continue;
        }
        m_committingNotes = true;
        auto notes = std::exchange(m_queuedNotes, {});
        lock.unlock();
        commitNotes(notes);
        lock.lock();
        for (const auto& committed : notes)
            committed->done = true;
        m_committingNotes = false;
        m_notesCommitted.notify_all();
    }
    return note->result;
}

void UploadHandOffJournal::commitNotes(const QueuedNotes& notes)
{
    MutexLock lock(m_mutex);
    retryHeldLocked();
    // A path noted before (another close of the same open, or of an earlier one not handed over yet)
    // keeps its first note; so does a path noted twice in this commit, whose later notes share the result
    // of its first.
    QueuedNotes fresh;
    std::map<std::string, std::shared_ptr<QueuedNote>> firstOfPath;
    {
        MutexLock noted(m_notedMutex);
        for (const auto& note : notes)
            if (!m_notedPaths.contains(note->entry.cloudPath) && firstOfPath.emplace(note->entry.cloudPath, note).second)
                fresh.push_back(note);
    }
    if (fresh.empty())
        return;
    // One note is one statement, which SQLite commits on its own: the same commit without the two
    // statements around it.
    auto stored = fresh.size() == 1 ? insertLocked(fresh.front()->entry) : m_database->transaction([&]() REQUIRES(m_mutex) -> Status {
        for (const auto& note : fresh)
            if (auto inserted = insertLocked(note->entry); !inserted)
                return inserted;
        return {};
    });
    if (!stored && fresh.size() == 1)
        fresh.front()->result = stored;
    else if (!stored)
        for (const auto& note : fresh)
            note->result = insertLocked(note->entry);
    for (const auto& note : fresh)
        if (note->result)
            supersedeLocked(Table::handOffs, note->entry.id);
    {
        MutexLock noted(m_notedMutex);
        for (const auto& note : fresh)
            if (note->result)
                m_notedPaths.insert(note->entry.cloudPath);
    }
    for (const auto& note : notes)
        if (auto first = firstOfPath.find(note->entry.cloudPath); first != firstOfPath.end())
            note->result = first->second->result;
}

void UploadHandOffJournal::forgetLocked(const std::string& id)
{
    retryHeldLocked();
    releaseStandInsLocked(id);
    // Gone for readers and writers from here on, also while the file refuses the removal.
    if (!heldLocked(Table::handOffs, id))
        if (auto removed = deleteLocked(id); !removed)
            holdLocked(Table::handOffs, id, removed.error().message);
    if (id.starts_with(writtenFileId("")))
        forgetNotedPath(id.substr(writtenFileId("").size()));
}

void UploadHandOffJournal::forget(const std::string& id)
{
    MutexLock lock(m_mutex);
    forgetLocked(id);
}

namespace {
UploadHandOffJournal::Entry entryOf(sqlite3_stmt* row)
{
    return UploadHandOffJournal::Entry{SQLiteStatement::text(row, 0).value_or(""), SQLiteStatement::text(row, 1).value_or(""),
                                       SQLiteStatement::text(row, 2), SQLiteStatement::text(row, 3)};
}
}  // namespace

std::optional<UploadHandOffJournal::Entry> UploadHandOffJournal::storedEntryLocked(const std::string& id)
{
    auto statement = m_database->prepare("SELECT id, cloudPath, groupId, entryId FROM handOffs WHERE id = ?", std::optional<std::string>(id));
    if (!statement)
        return std::nullopt;
    auto rows = (*statement)->rows<Entry>(entryOf);
    if (!rows || rows->empty())
        return std::nullopt;
    return rows->front();
}

std::optional<UploadHandOffJournal::Entry> UploadHandOffJournal::take(const std::string& id)
{
    MutexLock lock(m_mutex);
    retryHeldLocked();
    if (heldLocked(Table::handOffs, id))
        return std::nullopt;  // gone already
    auto take = cachedLocked(m_take, "DELETE FROM handOffs WHERE id = ? RETURNING id, cloudPath, groupId, entryId");
    SQLiteResult<std::vector<Entry>> rows = std::vector<Entry>{};
    if (!take)
        rows = std::unexpected(take.error());
    else if (auto bound = (*take)->bind(std::optional<std::string>(id)); !bound)
        rows = std::unexpected(bound.error());
    else
        rows = (*take)->rows<Entry>(entryOf);
    if (!rows) {
        // The file refused the removal: the entry as it holds it, gone for the journal's users from now on.
        auto stored = storedEntryLocked(id);
        if (!stored) {
            if (m_logger)
                m_logger->error("Unable to update the upload hand-off journal", {{"error", rows.error().toError().message}});
            return std::nullopt;
        }
        holdLocked(Table::handOffs, id, rows.error().toError().message);
        rows = std::vector<Entry>{*stored};
    }
    if (rows->empty())
        return std::nullopt;
    if (id.starts_with(writtenFileId("")))
        forgetNotedPath(id.substr(writtenFileId("").size()));
    return rows->front();
}

Status UploadHandOffJournal::moveEntries(const std::string& from, const std::string& to)
{
    const auto source = Unicode::lowercased(from);
    auto below = [&](const std::string& path) {
        auto folded = Unicode::lowercased(path);
        return folded.starts_with(source) && (folded.size() == source.size() || folded[source.size()] == '/' || source == "/");
    };
    MutexLock lock(m_mutex);
    retryHeldLocked();
    auto statement = m_database->prepare("SELECT id, cloudPath, groupId, entryId FROM handOffs ORDER BY sequence");
    if (!statement)
        return makeUnexpected(journalError(statement.error()));
    auto rows = (*statement)->rows<Entry>(entryOf);
    if (!rows)
        return makeUnexpected(journalError(rows.error()));
    std::vector<std::pair<Entry, Entry>> moves;  // before, after
    for (const auto& entry : *rows) {
        if (!below(entry.cloudPath) || heldLocked(Table::handOffs, entry.id))
            continue;
        Entry moved = entry;
        moved.cloudPath = to + entry.cloudPath.substr(std::min(from.size(), entry.cloudPath.size()));
        if (entry.id == writtenFileId(entry.cloudPath))
            moved.id = writtenFileId(moved.cloudPath);
        else if (entry.id == releasedFileId(entry.cloudPath))
            moved.id = releasedFileId(moved.cloudPath);
        moves.emplace_back(entry, moved);
    }
    if (moves.empty())
        return {};
    auto stored = m_database->transaction([&]() REQUIRES(m_mutex) -> Status {
        for (const auto& [before, after] : moves) {
            if (before.id != after.id) {
                if (auto removed = deleteLocked(before.id); !removed)
                    return removed;
                if (auto inserted = insertLocked(after); !inserted)
                    return inserted;
                continue;
            }
            auto update = m_database->prepare("UPDATE handOffs SET cloudPath = ? WHERE id = ?", after.cloudPath, after.id);
            if (!update)
                return makeUnexpected(journalError(update.error()));
            if (auto done = (*update)->stepDone(); !done)
                return makeUnexpected(journalError(done.error()));
        }
        return {};
    });
    if (!stored)
        return stored;
    for (const auto& [before, after] : moves)
        if (before.id != after.id)
            supersedeLocked(Table::handOffs, after.id);
    for (const auto& [before, after] : moves)  // a note standing in for an upload's entry still does
        if (auto standIn = m_standIns.find(before.id); before.id != after.id && standIn != m_standIns.end()) {
            m_standIns[after.id] = standIn->second;
            m_standIns.erase(before.id);
        }
    MutexLock noted(m_notedMutex);
    for (const auto& [before, after] : moves)
        if (before.id == writtenFileId(before.cloudPath) && m_notedPaths.erase(before.cloudPath))
            m_notedPaths.insert(after.cloudPath);
    return {};
}

std::vector<UploadHandOffJournal::Entry> UploadHandOffJournal::pending()
{
    MutexLock lock(m_mutex);
    auto statement = m_database->prepare("SELECT id, cloudPath, groupId, entryId FROM handOffs ORDER BY sequence");
    if (!statement)
        return {};
    auto rows = (*statement)->rows<Entry>(entryOf);
    if (!rows)
        return {};
    std::erase_if(*rows, [&](const Entry& entry) REQUIRES(m_mutex) { return heldLocked(Table::handOffs, entry.id); });
    return *rows;
}

void UploadHandOffJournal::recordSend(const std::string& id, std::int64_t fileSize, std::int64_t modifiedSecond)
{
    const double now = upload::secondsSince1970(std::chrono::system_clock::now());
    MutexLock lock(m_mutex);
    retryHeldLocked();
    // The row of an earlier send whose removal is kept is the earlier send's: this one replaces it.
    const bool replaces = heldLocked(Table::sends, id);
    std::unique_ptr<SQLiteStatement> replacing;
    SQLiteResult<SQLiteStatement*> insert = std::unexpected(SQLiteError{});
    if (!replaces) {
        insert = cachedLocked(m_send, "INSERT OR IGNORE INTO sends (id, sentAt, fileSize, modifiedSecond) VALUES (?, ?, ?, ?)");
    } else if (auto prepared = m_database->prepare("INSERT OR REPLACE INTO sends (id, sentAt, fileSize, modifiedSecond) VALUES (?, ?, ?, ?)")) {
        replacing = std::move(*prepared);
        insert = replacing.get();
    } else {
        insert = std::unexpected(prepared.error());
    }
    SQLiteResult<void> done = insert ? (*insert)->bind(std::optional<std::string>(id)) : SQLiteResult<void>(std::unexpected(insert.error()));
    if (done)
        done = (*insert)->bind(now);
    if (done)
        done = (*insert)->bind(fileSize);
    if (done)
        done = (*insert)->bind(modifiedSecond);
    if (done)
        done = (*insert)->stepDone();
    if (done && replaces)
        supersedeLocked(Table::sends, id);
    // Without the record the upload counts as never sent: resumed at the next start, not dropped.
    if (!done && m_logger)
        m_logger->error("Unable to record the send of an upload", {{"id", id}, {"error", done.error().toError().message}});
}

void UploadHandOffJournal::forgetSend(const std::string& id)
{
    MutexLock lock(m_mutex);
    retryHeldLocked();
    if (heldLocked(Table::sends, id))
        return;
    // In the file a send outlasts the entry of its upload: a start that finds the entry still finds the
    // send that tells whether the upload reached the cloud. It waits behind the entry's removal.
    if (heldLocked(Table::handOffs, id)) {
        holdLocked(Table::sends, id, "the removal of the upload's entry is kept");
        return;
    }
    if (auto removed = deleteSendLocked(id); !removed)
        holdLocked(Table::sends, id, removed.error().message);
}

std::map<std::string, UploadHandOffJournal::Send> UploadHandOffJournal::sends()
{
    MutexLock lock(m_mutex);
    std::map<std::string, Send> sends;
    auto statement = m_database->prepare("SELECT id, sentAt, fileSize, modifiedSecond FROM sends");
    if (!statement)
        return sends;
    auto rows = (*statement)->rows<std::pair<std::string, Send>>([](sqlite3_stmt* row) {
        return std::pair{SQLiteStatement::text(row, 0).value_or(""),
                         Send{sqlite3_column_double(row, 1), sqlite3_column_int64(row, 2), sqlite3_column_int64(row, 3)}};
    });
    if (rows)
        for (auto& [id, send] : *rows)
            if (!heldLocked(Table::sends, id))
                sends.emplace(std::move(id), send);
    return sends;
}

Status UploadHandOffJournal::handle(const cqrs::CommandPtr& command, const Next& next)
{
    // The request that makes the cloud's file is recorded before it goes: a daemon killed once it went
    // finds the record at its next start.
    auto secondOf = [](const upload::FileAttributes& attributes) {
        return static_cast<std::int64_t>(std::floor(upload::secondsSince1970(attributes.modifiedDate)));
    };
    if (auto start = command->as<upload::StartRegularUploadCommand>())
        recordSend(start->id, start->attributes.fileSize, secondOf(start->attributes));
    else if (auto chunk = command->as<upload::UploadChunkCommand>(); chunk && chunk->chunk.isLast)
        recordSend(chunk->uploadId, chunk->attributes.fileSize, secondOf(chunk->attributes));
    if (auto prepare = command->as<upload::PrepareUploadCommand>()) {
        // Recorded before the engine sees it; a file the journal cannot record still goes to the engine.
        Entry entry{prepare->id, prepare->cloudPath, prepare->groupId, prepare->entryId};
        if (auto recorded = record(entry); !recorded && m_logger)
            m_logger->error("Unable to record the upload hand-off", {{"path", prepare->cloudPath}, {"error", recorded.error().message}});
        auto handled = next(command);
        if (!handled)
            forget(prepare->id);
        return handled;
    }
    if (auto finished = command->as<upload::ReportUploadFinishedCommand>()) {
        // The upload has ended, whatever the engine records next: the entry goes first. An end the engine
        // could not record puts it back as it was.
        auto entry = take(finished->id);
        auto handled = next(command);
        if (handled) {
            forgetSend(finished->id);
            MutexLock lock(m_mutex);
            releaseStandInsLocked(finished->id);
        }
        if (!handled && entry) {
            MutexLock lock(m_mutex);
            retryHeldLocked();
            if (auto restored = insertLocked(*entry); restored)
                supersedeLocked(Table::handOffs, entry->id);
            else if (m_logger)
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
    else if (auto dropped = command->as<upload::RemoveUploadVersionCommand>())
        ended = dropped->id;  // a newer version of the path replaced it: that one has its own entry
    else if (auto settled = command->as<upload::ReportUploadReadyCommand>())
        ready = settled->id;
    auto handled = next(command);
    if (ended && handled) {
        forget(*ended);
        forgetSend(*ended);
    }
    // A record still missing keeps the entry; the next start tells.
    if (ready && handled && m_preparedRecordExists && m_preparedRecordExists(*ready))
        forget(*ready);
    return handled;
}

Status UploadHandOffJournal::noteRemoval(const std::string& cloudPath)
{
    MutexLock lock(m_mutex);
    retryHeldLocked();
    auto insert = m_database->prepare("INSERT OR IGNORE INTO removals (cloudPath) VALUES (?)", std::optional<std::string>(cloudPath));
    if (!insert)
        return makeUnexpected(journalError(insert.error()));
    if (auto done = (*insert)->stepDone(); !done)
        return makeUnexpected(journalError(done.error()));
    supersedeLocked(Table::removals, cloudPath);  // a row the file kept is this removal's now
    return {};
}

void UploadHandOffJournal::forgetRemoval(const std::string& cloudPath)
{
    MutexLock lock(m_mutex);
    retryHeldLocked();
    if (heldLocked(Table::removals, cloudPath))
        return;
    if (auto removed = deleteRemovalLocked(cloudPath); !removed)
        holdLocked(Table::removals, cloudPath, removed.error().message);
}

std::vector<std::string> UploadHandOffJournal::removals()
{
    MutexLock lock(m_mutex);
    auto statement = m_database->prepare("SELECT cloudPath FROM removals ORDER BY sequence");
    if (!statement)
        return {};
    auto rows = (*statement)->rows<std::string>([](sqlite3_stmt* row) { return SQLiteStatement::text(row, 0).value_or(""); });
    if (!rows)
        return {};
    std::erase_if(*rows, [&](const std::string& cloudPath) REQUIRES(m_mutex) { return heldLocked(Table::removals, cloudPath); });
    return *rows;
}
