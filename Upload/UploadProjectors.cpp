// Projections of the upload domain's events onto the host's rows.
#include "Upload/UploadProjectors.h"

#include <algorithm>

#include "Upload/UploadEvents.h"
#include "Upload/UploadPaths.h"

namespace upload {
namespace {

template <class M>
using Projection = cqrs::Projection<M>;

template <class M>
std::optional<typename cqrs::Projector<M>::Matcher> folderMatcher(const cqrs::EventPtr& event)
{
    if (auto e = event->as<DirectoryMovedEvent>()) {
        auto source = e->sourcePath;
        return [source](const cqrs::EventPtr&, const M& row) { return hasCaseInsensitivePathPrefix(row.path, source); };
    }
    if (auto e = event->as<DirectoryRemovedEvent>()) {
        auto folder = e->path;
        return [folder](const cqrs::EventPtr&, const M& row) { return hasCaseInsensitivePathPrefix(row.path, folder); };
    }
    return std::nullopt;
}

// The common answer to the host's moves and removals; none for other events.
template <class M>
std::optional<Projection<M>> projectFileEvent(const cqrs::EventPtr& event, const M& row)
{
    if (auto e = event->as<FileMovedEvent>()) {
        auto moved = row;
        moved.path = e->targetPath;
        return Projection<M>::replace(moved);
    }
    if (auto e = event->as<DirectoryMovedEvent>()) {
        auto moved = row;
        moved.path = movedPath(row.path, e->sourcePath, e->targetPath);
        return Projection<M>::replace(moved);
    }
    if (event->as<FileRemovedEvent>() || event->as<DirectoryRemovedEvent>() || event->as<FileMigratedEvent>())
        return Projection<M>::remove();
    return std::nullopt;
}

}  // namespace

Expected<std::optional<PreparedUpload>> PreparedUploadsProjector::produce(const cqrs::EventPtr& event)
{
    if (auto e = event->as<UploadPreparedEvent>())
        return PreparedUpload{e->id, e->cloudPath, e->versionPath, e->attributes, e->groupId, e->entryId, PreparedUploadStatus::pending};
    return std::optional<PreparedUpload>{};
}

Expected<cqrs::Projection<PreparedUpload>> PreparedUploadsProjector::project(const cqrs::EventPtr& event, const PreparedUpload& row)
{
    using P = Projection<PreparedUpload>;
    if (auto e = event->as<UploadFinishedEvent>())
        return e->result.base == UploadResult::Case::succeeded ? P::remove() : P::update(row.with(PreparedUploadStatus::failed));
    if (event->as<UploadPreparedEvent>())
        return P::noop();
    if (event->as<UploadValidatedEvent>())
        return P::update(row.with(PreparedUploadStatus::ready));
    if (event->as<UploadInvalidatedEvent>())
        return P::update(row.with(PreparedUploadStatus::failed));
    if (event->as<UploadVersionRemovedEvent>())
        return P::remove();
    if (auto e = event->as<UploadVersionMovedEvent>()) {
        // A session belongs to the path it was opened for; after a move the upload starts over.
        auto moved = row;
        moved.cloudPath = e->targetPath;
        moved.chunkedSession.reset();
        return P::update(moved);
    }
    if (auto e = event->as<ChunkedUploadSessionEstablishedEvent>()) {
        if (!e->chunkSize || !e->numberOfChunks)
            return P::noop();
        auto established = row;
        established.chunkedSession = ChunkedUploadSession{e->uploadId, *e->chunkSize, *e->numberOfChunks, {1}};
        return P::update(established);
    }
    if (auto e = event->as<UploadingChunkSucceededEvent>()) {
        if (!row.chunkedSession || !e->chunk.uploadId || *e->chunk.uploadId != row.chunkedSession->uploadId)
            return P::noop();
        auto& finished = row.chunkedSession->finishedChunks;
        auto at = std::lower_bound(finished.begin(), finished.end(), e->chunk.number);
        if (at != finished.end() && *at == e->chunk.number)
            return P::noop();
        auto advanced = row;
        auto& chunks = advanced.chunkedSession->finishedChunks;
        chunks.insert(chunks.begin() + (at - finished.begin()), e->chunk.number);
        return P::update(advanced);
    }
    if (event->as<ChunkedUploadFailedEvent>() || event->as<ChunkedUploadSessionExpiredEvent>()) {
        // A failed attempt never mixes with the next one, and an expired session is of no use.
        if (!row.chunkedSession)
            return P::noop();
        auto dropped = row;
        dropped.chunkedSession.reset();
        return P::update(dropped);
    }
    if (auto e = event->as<UploadVersionChangedEvent>()) {
        auto changed = row;
        changed.groupId = e->newGroupId;
        changed.entryId = e->newEntryId;
        return P::update(changed);
    }
    return makeUnexpected(unhandledEventError(*event));
}

std::optional<SkippedFilesProjector::Matcher> SkippedFilesProjector::matcher(const cqrs::EventPtr& event)
{
    return folderMatcher<SkippedFile>(event);
}

Expected<std::optional<SkippedFile>> SkippedFilesProjector::produce(const cqrs::EventPtr& event)
{
    if (auto e = event->as<FileSkippedEvent>())
        return SkippedFile{e->path, e->timestamp, e->reason};
    return std::optional<SkippedFile>{};
}

Expected<cqrs::Projection<SkippedFile>> SkippedFilesProjector::project(const cqrs::EventPtr& event, const SkippedFile& row)
{
    if (auto e = event->as<FileSkippedEvent>())
        return Projection<SkippedFile>::update(SkippedFile{e->path, e->timestamp, e->reason});
    if (event->as<FileUploadProgressChangedEvent>())
        return Projection<SkippedFile>::remove();
    if (auto projection = projectFileEvent(event, row))
        return *projection;
    return makeUnexpected(unhandledEventError(*event));
}

std::optional<UploadingFilesProjector::Matcher> UploadingFilesProjector::matcher(const cqrs::EventPtr& event)
{
    return folderMatcher<UploadingFile>(event);
}

namespace {

std::optional<UploadingFile> uploadingRow(const FileUploadProgressChangedEvent& e)
{
    switch (e.progress.base) {
    case UploadProgress::Case::waiting: return UploadingFile{e.path, UploadingFileStatus::waiting, e.bytesToSend, 0};
    case UploadProgress::Case::started: return UploadingFile{e.path, UploadingFileStatus::started, e.bytesToSend, 0};
    case UploadProgress::Case::uploading:
        return UploadingFile{e.path, UploadingFileStatus::started, e.bytesToSend, e.progress.bytesSent};
    case UploadProgress::Case::uploaded:
    case UploadProgress::Case::aborted: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Expected<std::optional<UploadingFile>> UploadingFilesProjector::produce(const cqrs::EventPtr& event)
{
    if (auto e = event->as<FileUploadProgressChangedEvent>())
        return uploadingRow(*e);
    return std::optional<UploadingFile>{};
}

Expected<cqrs::Projection<UploadingFile>> UploadingFilesProjector::project(const cqrs::EventPtr& event, const UploadingFile& row)
{
    if (auto e = event->as<FileUploadProgressChangedEvent>()) {
        auto updated = uploadingRow(*e);
        return updated ? Projection<UploadingFile>::update(*updated) : Projection<UploadingFile>::remove();
    }
    if (event->as<FileSkippedEvent>())
        return Projection<UploadingFile>::remove();
    if (auto projection = projectFileEvent(event, row))
        return *projection;
    return makeUnexpected(unhandledEventError(*event));
}

std::optional<RecentlyUploadedProjector::Matcher> RecentlyUploadedProjector::matcher(const cqrs::EventPtr& event)
{
    return folderMatcher<RecentUpload>(event);
}

Expected<std::optional<RecentUpload>> RecentlyUploadedProjector::produce(const cqrs::EventPtr& event)
{
    if (auto e = event->as<FileUploadProgressChangedEvent>(); e && e->progress.base == UploadProgress::Case::uploaded)
        return RecentUpload{e->path, e->timestamp, e->progress.entryId};
    return std::optional<RecentUpload>{};
}

Expected<cqrs::Projection<RecentUpload>> RecentlyUploadedProjector::project(const cqrs::EventPtr& event, const RecentUpload& row)
{
    if (auto e = event->as<FileUploadProgressChangedEvent>()) {
        if (e->progress.base == UploadProgress::Case::uploaded)
            return Projection<RecentUpload>::update(RecentUpload{e->path, e->timestamp, e->progress.entryId});
        return Projection<RecentUpload>::noop();
    }
    if (auto projection = projectFileEvent(event, row))
        return *projection;
    return makeUnexpected(unhandledEventError(*event));
}

}  // namespace upload
