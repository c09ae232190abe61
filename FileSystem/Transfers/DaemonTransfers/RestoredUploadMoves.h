// Moves made before the uploads an earlier run left are known to the upload engine. From the mount until
// the start has handed them over (the start first asks the cloud about them, which takes a while), a
// rename of a file or of a folder above it reaches the engine while it holds none of them: its move finds
// nothing, and the start would then send them to the old path, which the cloud no longer has (a 404,
// and the file skipped under a name that is gone). As a middleware in front of the engine's commands, this
// moves the stored records of those uploads with each move until the start is done, and gives the start
// the moves to apply to what it hands over; after that the engine follows the moves itself.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CQRS/AnyRepository.h"
#include "CQRS/CommandHandlerMiddleware.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/Mutex.h"
#include "Upload/UploadRecords.h"

// Thread-safe: all methods take m_mutex. restore() holds it while its work hands the restored uploads to
// the engine (work that takes no lock of the engine's callers and waits for no queue): a move that comes
// meanwhile waits that long before it goes on to the engine, behind them.
class RestoredUploadMoves final : public cqrs::CommandHandlerMiddleware {
public:
    // Where a restored upload's file is now, given where an earlier run left it.
    using CurrentPath = std::function<std::string(const std::string& cloudPath)>;

    explicit RestoredUploadMoves(std::shared_ptr<Logger> logger) : m_logger(std::move(logger)) {}

    // The engine's store of prepared uploads and the ids of those an earlier run left, read once the
    // engine is built, before the volume is mounted.
    void track(std::shared_ptr<cqrs::AnyRepository<upload::PreparedUpload>> preparedUploads, std::set<std::string> restoredIds);
    // Runs `work` (the hand-over of the restored uploads) with moves held back; from then on every move is
    // the engine's alone. Once.
    void restore(const std::function<void(const CurrentPath& currentPath)>& work);

    Status handle(const cqrs::CommandPtr& command, const Next& next) override;

private:
    // Moves the stored records of restored uploads at `from` (a folder: at or below it) to `to`.
    void moveRecordsLocked(const std::string& from, const std::string& to, bool folder) REQUIRES(m_mutex);
    std::string currentPathLocked(const std::string& cloudPath) const REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;  // may be null
    Mutex m_mutex;
    bool m_restored GUARDED_BY(m_mutex) = false;
    std::shared_ptr<cqrs::AnyRepository<upload::PreparedUpload>> m_preparedUploads GUARDED_BY(m_mutex);
    std::set<std::string> m_restoredIds GUARDED_BY(m_mutex);
    struct Move {
        std::string from;
        std::string to;
        bool folder = false;
    };
    std::vector<Move> m_moves GUARDED_BY(m_mutex);  // the moves made before restore(), in their order
};
