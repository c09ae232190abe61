/*
 * Keeps two accounts of the uploads an earlier run left until restore() ends: their stored
 * records, rewritten or marked by id as commands pass, and an ordered list of changes that can be
 * replayed over an old path. handle() feeds both before it sends a command on; restore() lends
 * both to its work under the same lock, then clears them. A store that cannot be read or saved is
 * logged and does not stop the command, and the change list still has the move or replacement.
 */
#include "FileSystem/Transfers/DaemonTransfers/RestoredUploadMoves.h"

#include "Upload/UploadCommands.h"
#include "Upload/UploadPaths.h"

void RestoredUploadMoves::track(std::shared_ptr<cqrs::AnyRepository<upload::PreparedUpload>> preparedUploads,
                                std::set<std::string> restoredIds)
{
    MutexLock lock(m_mutex);
    m_preparedUploads = std::move(preparedUploads);
    m_restoredIds = std::move(restoredIds);
}

void RestoredUploadMoves::restore(const std::function<void(const CurrentPath& currentPath, const std::set<std::string>& replaced)>& work)
{
    MutexLock lock(m_mutex);
    if (m_restored)
        return;
    m_restoringThread = std::this_thread::get_id();
    // Both arguments are good only while `work` runs: the function reads m_changes under the lock
    // held here, and the set is cleared below.
    work([this](const std::string& cloudPath) NO_THREAD_SAFETY_ANALYSIS { return currentPathLocked(cloudPath); }, m_replacedIds);
    m_restoringThread = std::thread::id();
    m_restored = true;
    m_changes.clear();
    m_restoredIds.clear();
    m_replacedIds.clear();
    m_preparedUploads.reset();
}

Status RestoredUploadMoves::handle(const cqrs::CommandPtr& command, const Next& next)
{
    const auto* file = command->as<upload::MoveFileCommand>();
    const auto* folder = command->as<upload::MoveDirectoryCommand>();
    const auto* prepare = command->as<upload::PrepareUploadCommand>();
    const auto* removal = command->as<upload::RemoveFileCommand>();
    // On restore()'s own thread m_mutex is held already, and its prepares would otherwise count as
    // newer saves that replace the very uploads being handed over.
    if ((file || folder || prepare || removal) && m_restoringThread.load() != std::this_thread::get_id()) {
        MutexLock lock(m_mutex);
        if (!m_restored) {
            if (prepare || removal) {
                replaceRecordsLocked(prepare ? prepare->cloudPath : removal->path);
            } else {
                const auto& from = file ? file->sourcePath : folder->sourcePath;
                const auto& to = file ? file->targetPath : folder->targetPath;
                // A file renamed over another replaces it (a change of letter case only is the same file).
                if (file && !upload::equalIgnoringCase(from, to))
                    replaceRecordsLocked(to);
                // After the replacement of `to`: in the other order the file just moved there
                // would itself be taken for the replaced one, in the records and in the replay.
                moveRecordsLocked(from, to, folder != nullptr);
                m_changes.push_back({folder ? Change::Kind::moveFolder : Change::Kind::moveFile, from, to});
            }
        }
    }
    return next(command);
}

void RestoredUploadMoves::moveRecordsLocked(const std::string& from, const std::string& to, bool folder)
{
    if (!m_preparedUploads || m_restoredIds.empty())
        return;
    auto stored = m_preparedUploads->findAll();
    if (!stored) {
        if (m_logger)
            m_logger->error("Unable to move the uploads left by the last run", {{"path", from}, {"error", stored.error().message}});
        return;
    }
    for (auto upload : *stored) {
        // Uploads prepared since the start share the store; they are left alone here.
        if (!m_restoredIds.contains(upload.id))
            continue;
        if (folder ? !upload::hasCaseInsensitivePathPrefix(upload.cloudPath, from) : !upload::equalIgnoringCase(upload.cloudPath, from))
            continue;
        // A renamed file takes `to` as it is spelled, so a change of letter case reaches the
        // record too.
        const auto moved = folder ? upload::movedPath(upload.cloudPath, from, to) : to;
        if (m_logger)
            m_logger->info("Moving an upload left by the last run before it resumes", {{"path", upload.cloudPath}, {"destination", moved}});
        upload.cloudPath = moved;
        if (auto saved = m_preparedUploads->save(upload); !saved && m_logger)
            m_logger->error("Unable to move the uploads left by the last run", {{"path", from}, {"error", saved.error().message}});
    }
}

void RestoredUploadMoves::replaceRecordsLocked(const std::string& cloudPath)
{
    // Noted before the early returns, so that a path without a tracked record is still answered as
    // replaced.
    m_changes.push_back({Change::Kind::replace, cloudPath, {}});
    if (!m_preparedUploads || m_restoredIds.empty())
        return;
    auto stored = m_preparedUploads->findAll();
    if (!stored) {
        if (m_logger)
            m_logger->error("Unable to read the uploads left by the last run", {{"path", cloudPath}, {"error", stored.error().message}});
        return;
    }
    // The insert marks the id and keeps a second replacement from being logged again; the logger
    // is tested last, so the id is marked without one too.
    for (const auto& upload : *stored)
        if (m_restoredIds.contains(upload.id) && upload::equalIgnoringCase(upload.cloudPath, cloudPath) &&
            m_replacedIds.insert(upload.id).second && m_logger)
            m_logger->info("An upload left by the last run is replaced by a newer change of its file", {{"path", cloudPath}});
}

// Replays the changes in order over the path the earlier run left: with /A moved to /B, then /B/x
// renamed to /B/y, /A/x gives /B/y. A path already moved must not be passed: the rename noted /B/y
// as replaced first, so /B/y would give none.
std::optional<std::string> RestoredUploadMoves::currentPathLocked(const std::string& cloudPath) const
{
    std::string path = cloudPath;
    for (const auto& change : m_changes) {
        switch (change.kind) {
        case Change::Kind::replace:
            if (upload::equalIgnoringCase(path, change.from))
                return std::nullopt;
            break;
        case Change::Kind::moveFile:
            // The source is tested first: a rename that changes only letter case matches both ends
            // and must keep the file.
            if (upload::equalIgnoringCase(path, change.from))
                path = change.to;
            else if (upload::equalIgnoringCase(path, change.to))
                return std::nullopt;  // renamed over
            break;
        case Change::Kind::moveFolder:
            if (upload::hasCaseInsensitivePathPrefix(path, change.from))
                path = upload::movedPath(path, change.from, change.to);
            break;
        }
    }
    return path;
}
