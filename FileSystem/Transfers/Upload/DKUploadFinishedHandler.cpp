#include "FileSystem/Transfers/Upload/DKUploadFinishedHandler.h"
#include "Common/CloudPath/CloudPath.h"

void DKUploadFinishedHandler::handleSuccess(const std::string& cloudPath, const std::string&,
                                            const std::optional<std::string>& groupId, const std::string& entryId,
                                            const std::optional<std::string>& conflictPath, std::int64_t fileSize,
                                            upload::Date fileModificationDate)
{
    const double modified = upload::secondsSince1970(fileModificationDate);
    if (conflictPath || !m_c.landingOf) {
        lockAgainIfNeeded(record(conflictPath.value_or(cloudPath), groupId, entryId, conflictPath.has_value(), fileSize, modified));
        return;
    }
    std::string lockPath = cloudPath;
    auto belongs = m_c.landingOf(cloudPath, [&] { lockPath = record(cloudPath, groupId, entryId, false, fileSize, modified); });
    if (belongs && belongs->inTheCloud) {
        // The cloud moved the file (or its folder) after the service had carried the request out and
        // answered: the move took the item along, and the drive had moved its records before this one.
        if (m_c.logger)
            m_c.logger->info("Uploaded item recorded where the cloud moved it", {{"path", cloudPath}, {"destination", belongs->path}});
        lockPath = record(belongs->path, groupId, entryId, false, fileSize, modified);
        if (m_c.storedFolderChanged) {
            m_c.storedFolderChanged(CloudPath::parent(cloudPath));
            m_c.storedFolderChanged(CloudPath::parent(belongs->path));
        }
    } else if (belongs) {
        // The file was renamed on this computer only, while the service had the request already: the item
        // goes where the file is, as the rename would have moved it had the cloud had it then.
        const bool moved = m_c.moveUploadedItem && m_c.moveUploadedItem(cloudPath, belongs->path);
        if (m_c.logger) {
            if (moved)
                m_c.logger->info("Uploaded item moved to its file's new name", {{"path", cloudPath}, {"destination", belongs->path}});
            else
                m_c.logger->error("Unable to move the uploaded item to its file's new name", {{"path", cloudPath}, {"destination", belongs->path}});
        }
        lockPath = record(moved ? belongs->path : cloudPath, groupId, entryId, false, fileSize, modified);
        if (m_c.storedFolderChanged) {
            m_c.storedFolderChanged(CloudPath::parent(cloudPath));
            m_c.storedFolderChanged(CloudPath::parent(belongs->path));
        }
    }
    lockAgainIfNeeded(lockPath);
}

std::string DKUploadFinishedHandler::record(const std::string& path, const std::optional<std::string>& groupId,
                                            const std::string& entryId, bool conflict, std::int64_t fileSize, double modified)
{
    if (!conflict) {
        if (m_c.logger)
            m_c.logger->debug("Updating new entryId...", {{"path", path}, {"newEntryId", entryId}});
        if (m_c.versionUploaded)
            m_c.versionUploaded(path, entryId);
        if (m_c.downloadedFiles)
            m_c.downloadedFiles->setDownloadedFileWithFile({groupId, entryId, fileSize, modified}, path);
    }
    std::string lockPath = path;
    if (m_c.metadataDb) {
        const auto parentPath = CloudPath::parent(path);
        const auto name = CloudPath::lastComponent(path);
        if (auto parent = m_c.metadataDb->itemAtPath(parentPath, MetadataUsageContext::finalizingUpload)) {
            auto child = parent->childItemWithName(name, groupId, entryId, FileSystemItemType::file, m_c.userName);
            child.setSize(static_cast<std::uint64_t>(std::max<std::int64_t>(fileSize, 0)));
            child.setModificationDate(modified);
            // The cloud's entry id of this version: a later save names it as the version it replaces, and a
            // removal recorded for the next start deletes only that entry. One the full disk refused is kept
            // and written again.
            if (auto inserted = m_c.metadataDb->insertLearnedItem(child, MetadataUsageContext::finalizingUpload); !inserted && m_c.logger)
                m_c.logger->error("Unable to record the uploaded version's entry id", {{"path", child.path()},
                                                                                         {"entryId", entryId},
                                                                                         {"error", inserted.error().message}});
            lockPath = child.path();
        }
    }
    return lockPath;
}

void DKUploadFinishedHandler::lockAgainIfNeeded(const std::string& path)
{
    if (!m_c.lockingGateway || !m_c.isLockingEnabledForPath || !m_c.isFileOpenedByLockingProcess)
        return;
    if (!m_c.isLockingEnabledForPath(path) || m_c.lockingGateway->isFileLocked(path, MissingLockFallback::assumeUnlocked) ||
        !m_c.isFileOpenedByLockingProcess(path))
        return;
    if (m_c.lockRequested)
        m_c.lockRequested(path);
    std::weak_ptr<DKUploadFinishedHandler> weak = weak_from_this();
    m_c.lockingGateway->lockFile(
        path,
        [weak](const std::string& expired) {
            if (auto self = weak.lock(); self && self->m_c.lockExpired)
                self->m_c.lockExpired(expired);
        },
        [weak, path](bool, std::optional<OVFileLockOwner> owner, std::optional<Error>) {
            if (auto self = weak.lock(); self && owner && self->m_c.fileAlreadyLocked)
                self->m_c.fileAlreadyLocked(path, *owner);
        });
}

void DKUploadFinishedHandler::handleMovedFile(const std::string& sourceCloudPath, const std::string& destinationCloudPath)
{
    // The cloud file system renamed the local copy before it told the engine; nothing is left to move.
    if (m_c.logger)
        m_c.logger->debug("Uploaded file was moved", {{"source", sourceCloudPath}, {"destination", destinationCloudPath}});
}

void DKUploadFinishedHandler::handleRemovedFile(const std::string& cloudPath)
{
    if (!m_c.metadataDb)
        return;
    if (auto deleted = m_c.metadataDb->deleteItemAtPath(cloudPath, MetadataUsageContext::finalizingUpload); !deleted && m_c.logger)
        m_c.logger->error("[Upload] Delete item error", {{"path", cloudPath}, {"error", deleted.error().message}});
    // The engine also ends a version it dropped for a newer one (a file written again, a cancelled
    // upload) this way, while the file stays, and its cloud item too. A folder whose listing the storage
    // would answer without the row (304) would hide that file for good: the cloud's listing decides.
    if (m_c.storedFolderChanged)
        m_c.storedFolderChanged(CloudPath::parent(cloudPath));
}
