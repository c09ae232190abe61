// The durable record of files handed to the upload engine and not yet taken into its store. The engine
// prepares a handed file on a queue of its own (a copy into its versions folder, then the prepared event
// in its database); a daemon killed in between would forget the file, although its close was answered.
// The engine's record of a prepared upload (the row its startUploading() replays) is written by a
// projector on a queue of its own, after the prepared event. As a middleware in front of the engine's
// commands, the journal records each prepare command before the engine sees it and forgets it once the
// preparation ended without an upload (refused before validation, or failed, or its version dropped for
// a newer one of the path), once the upload is ready and its prepared record is there, or when the
// upload's end passes (before the end is recorded: from there on the outcome is the engine's, and a
// daemon killed while it is recorded does not hand the same bytes over again). At the next start, an
// entry whose prepared record exists is the engine's to resume; any other is handed over again.
//
// A file written through an open whose release has not come yet is noted too, from its first change on
// (the release may come long after the last close returned, or never when the daemon ends first). Such an
// open never ended: its program may still have been writing, so a start that finds the note does not
// upload the copy over the cloud's version but keeps it aside (unreleasedWrite). The open's release, when
// it hands the file over, replaces that note with a note of the released file (to be uploaded at the next
// start unless the engine has it by then). Both are one entry per cloud path, under ids of their own that
// no prepared record has; the next prepare of the path replaces them in the same transaction, so a file is
// handed over once.
//
// Notes of closes that come at the same time are written together: the first close to find no commit
// running writes every note queued so far in one transaction, the others wait for the commit that holds
// theirs (group commit). Each close still returns only once its own note is in the journal file.
//
// A rename of a file (or of a folder above it) moves its entries: the note of a file renamed while open
// names the file where the next start finds its copy.
//
// It also records, for each upload, when its request that makes the cloud's file was first sent (the
// whole file, or the last chunk), before it goes: at the next start an upload whose answer was lost with
// the end is dropped only when the cloud's file came after that send (Send), never on a likeness of size
// and time alone. A journal of an earlier version has no such records: its uploads count as never sent.
//
// Beside the hand-overs it keeps the cloud files removed while still open, whose delete is sent at their
// last release: a daemon that ends before sends it at its next start.
//
// The entry of a prepare that the file refuses (its disk full) is not written: the notes of its path
// (released file, unreleased write) stay in the file in its place, for a start after a kill to hand the
// file over by them, and go once the entry would have gone (the upload ready, ended or dropped), unless a
// later note of the path was written over them meanwhile.
//
// A removal of a row that the file refuses (its disk full) is kept in memory and tried again before the
// next write and every few seconds on a queue of its own, in the order the removals came, until the file
// takes it: the row, stale from then on, is already gone for every reader (pending, sends, removals) and
// for the writes that follow. A later write of the same row replaces the removal kept. A daemon killed
// before the removal reached the file leaves the row for its next start, which deals with it as with any
// row an earlier run left: a send is kept at least as long as the entry of its upload, so that an entry
// of an upload that reached the cloud is dropped by its send.
//
// The journal is a SQLite file of its own beside the upload database ("UploadHandOffs.db"). Its log is
// copied into the file (a checkpoint, which syncs both to the disk) on a queue of its own through a
// second connection, never by the commit that filled it: a close whose note comes while the log is being
// synced does not wait for the disk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CQRS/CommandHandlerMiddleware.h"
#include "Common/Database/SQLiteError.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

class DispatchQueue;
class SQLiteDatabase;
class SQLiteStatement;

// Thread-safe: every method takes m_mutex around its use of the connection. The notes of written files
// queue under m_notesMutex, which is never held while the connection is in use (lock order: m_mutex is
// taken without m_notesMutex held).
class UploadHandOffJournal final : public cqrs::CommandHandlerMiddleware {
public:
    static constexpr const char* kFileName = "UploadHandOffs.db";

    struct Entry {
        std::string id;  // the engine's upload id of the prepare command
        std::string cloudPath;
        std::optional<std::string> groupId;
        std::optional<std::string> entryId;
        bool operator==(const Entry&) const = default;
    };

    // The first request of an upload that makes the cloud's file: when it was sent (seconds since 1970,
    // read before it left) and the size and modification time (whole seconds) it named.
    struct Send {
        double sentAt = 0;
        std::int64_t fileSize = 0;
        std::int64_t modifiedSecond = 0;
        bool operator==(const Send&) const = default;
    };

    // Whether the engine holds the prepared record of an upload id.
    using PreparedRecordExists = std::function<bool(const std::string& id)>;

    // Opens (creating when missing) the journal in `folder`. logger: may be null; preparedRecordExists:
    // may be null (entries are then kept until the next start).
    static Expected<std::shared_ptr<UploadHandOffJournal>> open(const std::filesystem::path& folder,
                                                                std::shared_ptr<Logger> logger,
                                                                PreparedRecordExists preparedRecordExists = nullptr);
    ~UploadHandOffJournal() override;

    Status handle(const cqrs::CommandPtr& command, const Next& next) override;

    // The files handed over and not prepared, and the written files noted, oldest first.
    std::vector<Entry> pending();
    void forget(const std::string& id);
    // Notes that the local copy of `cloudPath` is being written through an open not released yet (it would
    // replace `entryId`; none: a new file). Repeated notes of a path already noted cost no database write.
    Status noteWrittenFile(const std::string& cloudPath, const std::optional<std::string>& entryId);
    // The open of a written file was released and the file handed over: it is to be uploaded at the next
    // start unless a prepare of the path comes first. Replaces the path's note of an unreleased write.
    Status noteReleasedFile(const std::string& cloudPath, const std::optional<std::string>& entryId);
    // The sends recorded, by upload id; forgetSend drops one (its upload ended or was dropped).
    std::map<std::string, Send> sends();
    void forgetSend(const std::string& id);
    // A file or folder moved from `from` to `to`: the entries of the path (a folder: of everything below
    // it, letter case ignored) take the new path, in one transaction, so that a start after a kill hands
    // the file over where it is now.
    Status moveEntries(const std::string& from, const std::string& to);
    // A cloud file removed while open, its delete not sent yet / sent or not to be sent any more; and the
    // removals noted, oldest first.
    Status noteRemoval(const std::string& cloudPath);
    void forgetRemoval(const std::string& cloudPath);
    std::vector<std::string> removals();
    // The id under which the note of a written file at `cloudPath` is kept (its open not released).
    static std::string writtenFileId(const std::string& cloudPath);
    // The id under which the note of a released file at `cloudPath` is kept.
    static std::string releasedFileId(const std::string& cloudPath);
    // Whether the entry notes a write whose open was never released: its copy is not to be uploaded.
    static bool isUnreleasedWrite(const Entry& entry);

private:
    struct Checkpoints;
    UploadHandOffJournal(std::unique_ptr<SQLiteDatabase> database, std::shared_ptr<Checkpoints> checkpoints,
                         std::shared_ptr<Logger> logger, PreparedRecordExists preparedRecordExists, std::int64_t nextSequence);
    // Records the entry of a prepare command; the note of a written file at its path goes in the same step.
    Status record(const Entry& entry);
    // Records the first send of an upload; a send recorded before for the id stays.
    void recordSend(const std::string& id, std::int64_t fileSize, std::int64_t modifiedSecond);
    // Removes the entry and answers it (none when there was none), in one statement.
    std::optional<Entry> take(const std::string& id);
    // The statement in `slot`, prepared on first use and reset for reuse after. Every upload passes these
    // statements a few times: parsing each once saves that work.
    SQLiteResult<SQLiteStatement*> cachedLocked(std::unique_ptr<SQLiteStatement>& slot, const char* sql) REQUIRES(m_mutex);
    Status insertLocked(const Entry& entry) REQUIRES(m_mutex);
    // Runs the cached one-key DELETE `sql` (kept in `slot`) for `key`.
    Status deleteByKeyLocked(std::unique_ptr<SQLiteStatement>& slot, const char* sql, const std::string& key) REQUIRES(m_mutex);
    Status deleteLocked(const std::string& id) REQUIRES(m_mutex);
    Status deleteSendLocked(const std::string& id) REQUIRES(m_mutex);
    Status deleteRemovalLocked(const std::string& cloudPath) REQUIRES(m_mutex);
    // The entry of `id` as the file holds it (none when there is none or it cannot be read).
    std::optional<Entry> storedEntryLocked(const std::string& id) REQUIRES(m_mutex);
    void forgetLocked(const std::string& id) REQUIRES(m_mutex);
    void forgetNotedPath(const std::string& cloudPath) EXCLUDES(m_notedMutex);

    // A removal the file refused, kept to be tried again: the table's row of `key` (an id; a cloud path
    // for removals).
    enum class Table { handOffs, sends, removals };
    struct HeldRemoval {
        Table table;
        std::string key;
        bool operator==(const HeldRemoval&) const = default;
    };
    bool heldLocked(Table table, const std::string& key) const REQUIRES(m_mutex);
    // Keeps the removal (unless kept already) and makes sure a retry is due.
    void holdLocked(Table table, const std::string& key, const std::string& error) REQUIRES(m_mutex);
    // A write of the row that took: the removal kept for it is void, and so is its standing in for an
    // upload's entry.
    void supersedeLocked(Table table, const std::string& key) REQUIRES(m_mutex);
    // The notes standing in for the entry of upload `id` go, as its entry would.
    void releaseStandInsLocked(const std::string& id) REQUIRES(m_mutex);
    // Writes the removals kept, in their order, in one transaction; they stay kept when it fails.
    void retryHeldLocked() REQUIRES(m_mutex);
    // The retry on m_retryQueue, while removals are kept.
    void scheduleRetryLocked() REQUIRES(m_mutex);
    void retryOnTimer() EXCLUDES(m_mutex);

    // A written file's note waiting for the commit that holds it.
    struct QueuedNote {
        Entry entry;
        bool done = false;  // its commit ended (result says how)
        Status result;
    };
    using QueuedNotes = std::vector<std::shared_ptr<QueuedNote>>;
    // Writes the notes in one transaction (those of paths noted before cost nothing); a transaction that
    // fails is retried note by note, so that one bad note fails alone. Sets each note's result.
    void commitNotes(const QueuedNotes& notes) EXCLUDES(m_mutex, m_notesMutex);

    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const PreparedRecordExists m_preparedRecordExists;
    // The background checkpoints of m_database's log (declared before it: m_database's commits reach it).
    const std::shared_ptr<Checkpoints> m_checkpoints;
    Mutex m_mutex;
    std::unique_ptr<SQLiteDatabase> m_database GUARDED_BY(m_mutex);
    std::int64_t m_nextSequence GUARDED_BY(m_mutex);  // the `sequence` of the next entry written: one more than any in the file
    // Changed with m_mutex held too, read without it by repeated notes (lock order: m_mutex, then
    // m_notedMutex): cloud paths whose written-file note this object wrote and no prepare replaced.
    Mutex m_notedMutex ACQUIRED_AFTER(m_mutex);
    std::set<std::string> m_notedPaths GUARDED_BY(m_notedMutex);
    // Prepared statements of m_database (declared after it: they go first).
    std::unique_ptr<SQLiteStatement> m_insert GUARDED_BY(m_mutex);
    std::unique_ptr<SQLiteStatement> m_delete GUARDED_BY(m_mutex);
    std::unique_ptr<SQLiteStatement> m_take GUARDED_BY(m_mutex);
    std::unique_ptr<SQLiteStatement> m_release GUARDED_BY(m_mutex);
    std::unique_ptr<SQLiteStatement> m_send GUARDED_BY(m_mutex);
    std::unique_ptr<SQLiteStatement> m_forgetSend GUARDED_BY(m_mutex);
    // The removals the file refused, oldest first, and whether their retry is due on m_retryQueue.
    std::vector<HeldRemoval> m_held GUARDED_BY(m_mutex);
    bool m_retryScheduled GUARDED_BY(m_mutex) = false;
    // Notes of a path (their ids) whose prepare's entry the file refused, by the upload id they stand in
    // for: they went with the entry's write, and go with its removal instead.
    std::map<std::string, std::string> m_standIns GUARDED_BY(m_mutex);
    std::weak_ptr<UploadHandOffJournal> m_self GUARDED_BY(m_mutex);  // set by open()
    const std::shared_ptr<DispatchQueue> m_retryQueue;
    Mutex m_notesMutex;
    std::condition_variable_any m_notesCommitted;                  // signalled when a commit of notes ended
    QueuedNotes m_queuedNotes GUARDED_BY(m_notesMutex);            // notes waiting for the next commit
    bool m_committingNotes GUARDED_BY(m_notesMutex) = false;       // a close is writing a commit of notes
};
