// Moves made before the uploads an earlier run left are known to the upload engine. From the mount until
// the start has handed them over (the start first asks the cloud about them, which takes a while), a
// rename of a file or of a folder above it reaches the engine while it holds none of them: its move finds
// nothing, and the start would then send them to the old path, which the cloud no longer has (a 404,
// and the file skipped under a name that is gone). As a middleware in front of the engine's commands, this
// moves the stored records of those uploads with each move until the start is done, and gives the start
// the moves to apply to what it hands over; after that the engine follows the moves itself.
//
// A file saved again in that time (a prepare of its path), removed, or replaced by a rename over it holds
// no longer what an earlier run left to upload: that upload is replaced, and the start drops it. Resumed,
// the older bytes would reach the cloud after the newer save, or replace it there.
#pragma once

#include <functional>
#include <memory>
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CQRS/AnyRepository.h"
#include "CQRS/CommandHandlerMiddleware.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/Mutex.h"
#include "Upload/UploadRecords.h"

// Thread-safe: all methods take m_mutex. restore() holds it while its work hands the restored uploads to
// the engine (work that takes no lock of the engine's callers and waits for no queue): a move, prepare or
// removal that comes meanwhile waits that long before it goes on to the engine, behind them. The work's
// own prepares (on restore()'s thread) pass without the lock.
class RestoredUploadMoves final : public cqrs::CommandHandlerMiddleware {
public:
    // Where a restored upload's file is now, given where an earlier run left it; none when the file was
    // saved again, removed or replaced by a rename since.
    using CurrentPath = std::function<std::optional<std::string>(const std::string& cloudPath)>;

    explicit RestoredUploadMoves(std::shared_ptr<Logger> logger) : m_logger(std::move(logger)) {}

    // The engine's store of prepared uploads and the ids of those an earlier run left, read once the
    // engine is built, before the volume is mounted.
    void track(std::shared_ptr<cqrs::AnyRepository<upload::PreparedUpload>> preparedUploads, std::set<std::string> restoredIds);
    // Runs `work` (the hand-over of the restored uploads) with moves held back; from then on every move is
    // the engine's alone. Once. `replaced`: the tracked ids whose file was saved again, removed or
    // replaced by a rename since track().
    void restore(const std::function<void(const CurrentPath& currentPath, const std::set<std::string>& replaced)>& work);

    Status handle(const cqrs::CommandPtr& command, const Next& next) override;

private:
    // Moves the stored records of restored uploads at `from` (a folder: at or below it) to `to`.
    void moveRecordsLocked(const std::string& from, const std::string& to, bool folder) REQUIRES(m_mutex);
    // The file at `cloudPath` was saved again, removed or renamed over: the restored records there are replaced.
    void replaceRecordsLocked(const std::string& cloudPath) REQUIRES(m_mutex);
    std::optional<std::string> currentPathLocked(const std::string& cloudPath) const REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;  // may be null
    Mutex m_mutex;
    bool m_restored GUARDED_BY(m_mutex) = false;
    std::shared_ptr<cqrs::AnyRepository<upload::PreparedUpload>> m_preparedUploads GUARDED_BY(m_mutex);
    std::set<std::string> m_restoredIds GUARDED_BY(m_mutex);
    std::set<std::string> m_replacedIds GUARDED_BY(m_mutex);  // of m_restoredIds
    struct Change {
        enum class Kind { moveFile, moveFolder, replace } kind = Kind::moveFile;
        std::string from;  // replace: the path replaced
        std::string to;
    };
    std::vector<Change> m_changes GUARDED_BY(m_mutex);  // the changes made before restore(), in their order
    std::atomic<std::thread::id> m_restoringThread;   // the thread running restore()'s work, while it runs
};
