// Preparation of one upload's version file.
#include "Upload/UploadPreparationWorker.h"

#include "Common/CloudPath/CloudPath.h"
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
        auto read = fileAttributes(paths->sourcePath, *m_fileManager);
        if (!read) {
            reportFailure(publisher, *prepare, Reason::unableToFetchAttributes, read.error(), defaults);
            completion({});
            return;
        }
        auto attributes = *read;
        UploadInfo info{prepare->cloudPath, paths->versionPath, attributes, false};
        if (auto reason = m_prevalidator->validate(info)) {
            ReportUploadPreinvalidatedCommand c;
            c.id = prepare->id, c.cloudPath = prepare->cloudPath, c.reason = *reason, c.attributes = attributes;
            (void)publisher(upload::command(std::move(c)));
            completion({});
            return;
        }
        if (m_fileManager->fileExists(paths->versionPath)) {
            if (auto removed = m_fileManager->removeItem(paths->versionPath); !removed) {
                reportFailure(publisher, *prepare, Reason::unableToRemovePreviousItem, removed.error(), attributes);
                completion({});
                return;
            }
        }
        if (auto created = m_fileManager->createDirectory(CloudPath::parent(paths->versionPath)); !created) {
            reportFailure(publisher, *prepare, Reason::unableToCreateDirectory, created.error(), attributes);
            completion({});
            return;
        }
        if (auto copied = m_fileManager->copyItem(paths->sourcePath, paths->versionPath); !copied) {
            reportFailure(publisher, *prepare, Reason::unableToCopyFile, copied.error(), attributes);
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
