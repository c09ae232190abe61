// The durable record of the removals the batched deletes have not sent yet. A removal answers at once and
// its delete goes to the cloud seconds later; a daemon killed in between (a crash, a power cut, kill -9)
// would forget it, and the removed item would come back in the mount and stay in the cloud although the
// removal answered success. Each removal is written here before it answers and forgotten once the batched
// deletes dealt with it; the next start sends what is left.
//
// A SQLite file of its own in the drive's database folder ("PendingDeletes.db", table "pendingDeletes"),
// with a write-ahead log that is not synced at each commit: a committed row is in the log file once the
// commit returns, so it survives the daemon being killed at any point after (only a system crash may take
// the last rows back).
//
// The removal of a row dealt with that the file refuses (its disk full) is kept in memory and tried again
// before the next write and every few seconds, until the file takes it; pending() leaves the row out
// meanwhile. A daemon killed before leaves the row for its next start, whose delete acts only on the
// entry id the row names: an item deleted already is found gone, a name taken again by another item
// keeps that item.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "Common/Models/FileSystemItem.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

class SQLiteDatabase;

// Thread-safe: all methods take m_mutex around the connection.
class PendingDeletesJournal {
public:
    static constexpr const char* kFileName = "PendingDeletes.db";

    struct Entry {
        std::int64_t id = 0;
        FileSystemItem item;  // as the drive knew it when it was removed (path, type, ids, dates)
        double removedAt = 0;  // seconds since 1970
    };

    // Opens (creating when missing) the journal in `folder`.
    static Expected<std::unique_ptr<PendingDeletesJournal>> open(const std::filesystem::path& folder);
    ~PendingDeletesJournal();
    PendingDeletesJournal(const PendingDeletesJournal&) = delete;
    PendingDeletesJournal& operator=(const PendingDeletesJournal&) = delete;

    // Records a removal; answers the row's id once it is committed.
    Expected<std::int64_t> add(const FileSystemItem& item, double removedAt);
    // The removal was dealt with (deleted, found gone, refused, or its name taken again). A failure (the
    // row left in the file) is answered and the removal kept to be tried again.
    Status remove(std::int64_t id);
    // Every removal recorded, oldest first.
    Expected<std::vector<Entry>> pending();

private:
    // The connection and the removals it refused, shared with the retry due on the timer, which finds them
    // gone once the journal went.
    struct State;
    explicit PendingDeletesJournal(std::shared_ptr<State> state);

    const std::shared_ptr<State> m_state;
};
