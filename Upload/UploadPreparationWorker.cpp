// Preparation of one upload's version file.
#include "Upload/UploadPreparationWorker.h"

#include <cerrno>
#include <sys/statvfs.h>

#include "Common/CloudPath/CloudPath.h"
#include "Platform/FileSystem/PosixError.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadPaths.h"

namespace upload {

Expected<UploadLocalPaths> uploadLocalPaths(const std::string& cachePath, const std::string& uploadCachePath,
                                            const std::string& entityId, const std::string& cloudPath)
{
    TRY(validateCloudPath(cloudPath));
    if (entityId.empty() || entityId.find('/') != std::string::npos)
        return makeUnexpected(Error::make(kUploadPathErrorDomain, 2, "entity id is not a folder name"));
    auto source = TRY(joinUnderRoot(cachePath, {cloudPath}));
    auto version = TRY(
        joinUnderRoot(uploadCachePath, {CloudPath::parent(cloudPath), entityId, CloudPath::lastComponent(cloudPath)}));
    return UploadLocalPaths{source, version};
}

namespace {

using Reason = UploadPreparationFailureReason::Case;

void reportFailure(const cqrs::Worker::Publisher& publisher, const PrepareUploadCommand& prepare, Reason reason,
                   const Error& error, const FileAttributes& attributes)
{
    ReportUploadPreparationFailureCommand c;
    c.id = prepare.id, c.cloudPath = prepare.cloudPath;
    c.reason = UploadPreparationFailureReason{reason, ErrorDetails::from(error)};
    c.attributes = attributes;
    c.groupId = prepare.groupId, c.entryId = prepare.entryId;
    (void)publisher(command(std::move(c)));
}

Error replacedFileError(const std::string& path)
{
    return posixError(ENOENT, "The file handed over for upload is no longer at " + path);
}

bool isLackOfSpace(const Error& error)
{
    return error.domain == kPOSIXErrorDomain && (error.code == ENOSPC || error.code == EDQUOT);
}

// The room on the disk of `path`, or of its nearest folder that exists.
std::uint64_t availableBytes(std::string path)
{
    struct statvfs status {};
    while (::statvfs(path.c_str(), &status) != 0) {
        if (path.empty() || path == "/")
            return 0;
        path = CloudPath::parent(path);
    }
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

// A preparation whose copy found no room on the upload cache's disk: once that disk has room for the file
// again, that is reported for the failed preparation (its failure was reported as any other meanwhile).
// Whether and how the file is prepared again is the versioning policy's to say: it knows whether the
// upload was cancelled, replaced by a newer preparation or moved since. The wait lasts as long as the
// source file is there; a file moved or removed meanwhile is followed by the policy, not here.
struct RoomWait {
    std::shared_ptr<OVUploadFileManagerProtocol> fileManager;
    std::string uploadCachePath;
    std::string sourcePath;
    std::uint64_t needed = 0;
    ReportUploadCacheRoomCommand report;
    cqrs::Worker::Publisher publisher;
    DispatchQueuePtr queue;
    std::chrono::milliseconds interval;
};

void reportWhenRoom(std::shared_ptr<const RoomWait> wait)
{
    wait->queue->after(wait->interval, [wait] {
        if (!wait->fileManager->fileExists(wait->sourcePath))
            return;
        if (availableBytes(wait->uploadCachePath) < wait->needed) {
            reportWhenRoom(wait);
            return;
        }
        (void)wait->publisher(upload::command(wait->report));
    });
}

// The date the upload carries: the file's own date when it is sane, else the moment after the copy.
Date settledModificationDate(const Expected<FileItemAttributes>& current, Date copiedAt, bool* isOwnDate)
{
    std::optional<Date> candidate;
    if (current) {
        candidate = current->modificationDate;
        if (current->fileSize && *current->fileSize == 0)
            candidate = current->creationDate;
    }
    *isOwnDate = false;
    if (!candidate)
        return copiedAt;
    if (candidate->time_since_epoch() <= Date::duration::zero())
        return Date(std::chrono::seconds(1));
    if (*candidate > std::chrono::system_clock::now())
        return copiedAt;
    *isOwnDate = true;
    return *candidate;
}

}  // namespace

void UploadPreparationWorker::handle(const cqrs::CommandPtr& command, Publisher publisher, Completion completion)
{
    if (auto prepare = command->as<PrepareUploadCommand>()) {
        auto defaults = FileAttributes::fromDictionary({});
        auto paths = uploadLocalPaths(m_cachePath, m_uploadCachePath, prepare->id, prepare->cloudPath);
        if (!paths) {
            reportFailure(publisher, *prepare, Reason::unableToFetchAttributes, paths.error(), defaults);
            completion({});
            return;
        }
        // The file handed over may have been renamed away since, and another file given its name (a lock
        // file renamed over its target and made again): that one's bytes are not this upload's. Failed as
        // for a file gone, the upload follows the move of the file handed over.
        const auto isTheFileHandedOver = [&] {
            return !prepare->sourceFile || localFileIdentity(paths->sourcePath) == prepare->sourceFile;
        };
        if (!isTheFileHandedOver()) {
            reportFailure(publisher, *prepare, Reason::unableToFetchAttributes, replacedFileError(paths->sourcePath), defaults);
            completion({});
            return;
        }
        auto read = fileAttributes(paths->sourcePath, *m_fileManager);
        if (!read) {
            reportFailure(publisher, *prepare, Reason::unableToFetchAttributes, read.error(), defaults);
            completion({});
            return;
        }
        auto attributes = *read;
        UploadInfo info{prepare->cloudPath, paths->versionPath, attributes, false};
        // A file step that failed is reported; for one that failed for lack of space, the room that
        // comes back is reported too.
        const auto failed = [&](Reason reason, const Error& error) {
            reportFailure(publisher, *prepare, reason, error, attributes);
            if (isLackOfSpace(error)) {
                ReportUploadCacheRoomCommand room;
                room.id = prepare->id, room.cloudPath = prepare->cloudPath;
                reportWhenRoom(std::make_shared<const RoomWait>(RoomWait{
                    m_fileManager, m_uploadCachePath, paths->sourcePath,
                    static_cast<std::uint64_t>(std::max<std::int64_t>(attributes.fileSize, 0)) + kRoomToSpare, std::move(room),
                    publisher, m_queue, m_roomCheckInterval}));
            }
            completion({});
        };
        if (auto reason = m_prevalidator->validate(info)) {
            ReportUploadPreinvalidatedCommand c;
            c.id = prepare->id, c.cloudPath = prepare->cloudPath, c.reason = *reason, c.attributes = attributes;
            (void)publisher(upload::command(std::move(c)));
            completion({});
            return;
        }
        if (m_fileManager->fileExists(paths->versionPath)) {
            if (auto removed = m_fileManager->removeItem(paths->versionPath); !removed) {
                failed(Reason::unableToRemovePreviousItem, removed.error());
                return;
            }
        }
        if (auto created = m_fileManager->createDirectory(CloudPath::parent(paths->versionPath)); !created) {
            failed(Reason::unableToCreateDirectory, created.error());
            return;
        }
        if (auto copied = m_fileManager->copyItem(paths->sourcePath, paths->versionPath); !copied) {
            failed(Reason::unableToCopyFile, copied.error());
            return;
        }
        if (!isTheFileHandedOver()) {  // replaced while it was copied
            (void)m_fileManager->removeItem(paths->versionPath);
            reportFailure(publisher, *prepare, Reason::unableToFetchAttributes, replacedFileError(paths->sourcePath), attributes);
            completion({});
            return;
        }
        ReportUploadPreparationSuccessCommand success;
        success.id = prepare->id, success.cloudPath = prepare->cloudPath, success.versionPath = paths->versionPath;
        success.groupId = prepare->groupId, success.entryId = prepare->entryId, success.attributes = attributes;
        (void)publisher(upload::command(success));
        auto copiedAt = std::chrono::system_clock::now();
        m_queue->after(m_readinessDelay, [fileManager = m_fileManager, throttler = m_throttler, source = paths->sourcePath,
                                          attributes, info, publisher, id = prepare->id, cloudPath = prepare->cloudPath, copiedAt] {
            bool isOwnDate = false;
            auto current = fileManager->attributesOfItem(source);
            auto settled = settledModificationDate(current, copiedAt, &isOwnDate);
            if (!isOwnDate) {
                FileItemAttributes repair{attributes.fileType, static_cast<std::uint64_t>(std::max<std::int64_t>(attributes.fileSize, 0)),
                                          settled, std::nullopt};
                (void)fileManager->setAttributes(repair, source);
            }
            ReportUploadReadyCommand ready;
            ready.id = id, ready.cloudPath = cloudPath, ready.modifiedDate = settled, ready.delay = throttler->delay(info);
            (void)publisher(upload::command(std::move(ready)));
        });
        completion({});
        return;
    }
    if (auto delay = command->as<DelayUploadCommand>()) {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(std::max(delay->delay, 0.0)));
        m_queue->after(wait, [publisher, id = delay->id, seconds = delay->delay] {
            ReportDelayedUploadReadyCommand c;
            c.id = id, c.delay = seconds;
            (void)publisher(upload::command(std::move(c)));
        });
        completion({});
        return;
    }
    completion(makeUnexpected(unhandledCommandError(*command)));
}

}  // namespace upload
