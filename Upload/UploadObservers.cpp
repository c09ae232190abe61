// Host notifications of the upload domain.
#include "Upload/UploadObservers.h"

#include "Upload/UploadEvents.h"
#include "Upload/UploadPaths.h"

namespace upload {
namespace {

FileDTO fileFor(const std::string& cloudPath, const FileAttributes& attributes)
{
    return FileDTO::make(std::string(), std::string(), cloudPath, std::string(), attributes);
}

}  // namespace

Status UploadDataProviderObserver::handle(const cqrs::EventPtr& event)
{
    if (auto e = event->as<UploadFinishedEvent>()) {
        if (e->result.base == UploadResult::Case::succeeded)
            m_dataProvider->fileUploadDone(fileFor(e->cloudPath, e->attributes));
        else
            m_dataProvider->fileUploadFailed(fileFor(e->cloudPath, e->attributes));
    } else if (auto e = event->as<UploadStartedEvent>()) {
        m_dataProvider->fileUploadStarted(fileFor(e->cloudPath, e->attributes));
    } else if (auto e = event->as<UploadPreparedEvent>()) {
        m_dataProvider->fileUploadCreated(fileFor(e->cloudPath, e->attributes));
    } else if (auto e = event->as<UploadPreparationFailedEvent>()) {
        m_dataProvider->fileUploadFailed(fileFor(e->cloudPath, e->attributes));
    } else if (auto e = event->as<UploadInvalidatedEvent>()) {
        using R = UploadValidationFailureReason;
        if (e->reason != R::invalidFilename && e->reason != R::invalidFileHeader && e->reason != R::invalidParent)
            m_dataProvider->fileUploadFailed(fileFor(e->cloudPath, e->attributes));
    } else if (auto e = event->as<FileMovedEvent>()) {
        m_dataProvider->pathMoved(e->sourcePath, e->targetPath);
    } else if (auto e = event->as<DirectoryMovedEvent>()) {
        m_dataProvider->directoryMoved(e->sourcePath, e->targetPath);
    } else if (auto e = event->as<FileRemovedEvent>()) {
        m_dataProvider->pathRemoved(e->path);
    } else if (auto e = event->as<FileMigratedEvent>()) {
        m_dataProvider->pathRemoved(e->path);
    } else {
        return makeUnexpected(unhandledEventError(*event));
    }
    return {};
}

std::string UploadFinishedObserver::removalPath(const std::string& uploadCachePath, const std::string& entityId,
                                                const std::string& versionPath)
{
    auto folder = parentPath(versionPath);
    if (!entityId.empty() && lastPathComponent(folder) == entityId && isUnderRoot(folder, uploadCachePath))
        return folder;
    return versionPath;
}

void UploadFinishedObserver::removeVersion(const std::string& entityId, const std::string& versionPath)
{
    if (!isUnderRoot(versionPath, m_uploadCachePath))
        return;  // never remove anything outside the upload cache
    (void)m_fileManager->removeItem(removalPath(m_uploadCachePath, entityId, versionPath));
}

Status UploadFinishedObserver::handle(const cqrs::EventPtr& event)
{
    if (auto e = event->as<UploadFinishedEvent>()) {
        if (e->fileStatus.base == UploadFileStatus::Case::removed)
            m_finishedHandler->handleRemovedFile(e->cloudPath);
        else if (e->fileStatus.base == UploadFileStatus::Case::moved)
            m_finishedHandler->handleMovedFile(e->fileStatus.from, e->fileStatus.to);
        if (e->result.base == UploadResult::Case::succeeded) {
            const auto& payload = *e->result.payload;
            m_finishedHandler->handleSuccess(e->cloudPath, e->versionPath, payload.groupId, payload.entryId, payload.conflictPath,
                                             e->attributes.fileSize, e->attributes.modifiedDate);
            removeVersion(e->id, e->versionPath);
        }
        return {};
    }
    if (auto e = event->as<UploadVersionRemovedEvent>()) {
        removeVersion(e->id, e->versionPath);
        return {};
    }
    return makeUnexpected(unhandledEventError(*event));
}

}  // namespace upload
