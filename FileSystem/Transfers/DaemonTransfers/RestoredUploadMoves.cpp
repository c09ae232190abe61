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

void RestoredUploadMoves::restore(const std::function<void(const CurrentPath& currentPath)>& work)
{
    MutexLock lock(m_mutex);
    if (m_restored)
        return;
    work([this](const std::string& cloudPath) NO_THREAD_SAFETY_ANALYSIS { return currentPathLocked(cloudPath); });
    m_restored = true;
    m_moves.clear();
    m_restoredIds.clear();
    m_preparedUploads.reset();
}

Status RestoredUploadMoves::handle(const cqrs::CommandPtr& command, const Next& next)
{
    const auto* file = command->as<upload::MoveFileCommand>();
    const auto* folder = command->as<upload::MoveDirectoryCommand>();
    if (file || folder) {
        MutexLock lock(m_mutex);
        if (!m_restored) {
            const auto& from = file ? file->sourcePath : folder->sourcePath;
            const auto& to = file ? file->targetPath : folder->targetPath;
            moveRecordsLocked(from, to, folder != nullptr);
            m_moves.push_back({from, to, folder != nullptr});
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
        if (!m_restoredIds.contains(upload.id))
            continue;
        if (folder ? !upload::hasCaseInsensitivePathPrefix(upload.cloudPath, from) : !upload::equalIgnoringCase(upload.cloudPath, from))
            continue;
        const auto moved = folder ? upload::movedPath(upload.cloudPath, from, to) : to;
        if (m_logger)
            m_logger->info("Moving an upload left by the last run before it resumes", {{"path", upload.cloudPath}, {"destination", moved}});
        upload.cloudPath = moved;
        if (auto saved = m_preparedUploads->save(upload); !saved && m_logger)
            m_logger->error("Unable to move the uploads left by the last run", {{"path", from}, {"error", saved.error().message}});
    }
}

std::string RestoredUploadMoves::currentPathLocked(const std::string& cloudPath) const
{
    std::string path = cloudPath;
    for (const auto& move : m_moves) {
        if (move.folder ? upload::hasCaseInsensitivePathPrefix(path, move.from) : upload::equalIgnoringCase(path, move.from))
            path = move.folder ? upload::movedPath(path, move.from, move.to) : move.to;
    }
    return path;
}
