// Command handling of the upload domain's aggregates.
#include "Upload/UploadAggregates.h"

#include <chrono>

#include "Upload/HttpStatusCode.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadEvents.h"

namespace upload {
namespace {

std::optional<std::string> textAt(const nlohmann::json& json, const char* key)
{
    if (!json.is_object())
        return std::nullopt;
    auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::optional<UploadSuccessPayload> successPayload(const nlohmann::json& responseJSON)
{
    auto entryId = textAt(responseJSON, "latest_entry_id");
    if (!entryId)
        entryId = textAt(responseJSON, "entry_id");
    if (!entryId)
        return std::nullopt;
    return UploadSuccessPayload{textAt(responseJSON, "group_id"), *entryId, textAt(responseJSON, "conflict_resolution_path")};
}

std::string UploadStatusAggregate::pathFor(const std::string& cloudPath) const
{
    if (m_fileStatus.base == UploadFileStatus::Case::moved)
        return m_fileStatus.to;
    return m_movedBeforeStart.value_or(cloudPath);
}

Status UploadStatusAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    if (auto c = command->as<EnqueueUploadCommand>()) {
        UploadEnqueuedEvent e;
        e.id = c->id, e.cloudPath = pathFor(c->cloudPath), e.versionPath = c->versionPath, e.groupId = c->groupId;
        e.entryId = c->entryId, e.attributes = c->attributes;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<StartUploadCommand>()) {
        UploadStartedEvent e;
        e.id = c->id, e.cloudPath = pathFor(c->cloudPath), e.versionPath = c->versionPath, e.groupId = c->groupId;
        e.entryId = c->entryId, e.attributes = c->attributes, e.attempt = m_uploadAttempt;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportUploadProgressCommand>()) {
        if (isStale(c->attempt))
            return {};
        UploadProgressChangedEvent e;
        e.id = c->id, e.cloudPath = pathFor(c->cloudPath), e.bytesToSend = c->bytesToSend, e.bytesSent = c->bytesSent;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportUploadFailedCommand>()) {
        if (isStale(c->attempt))
            return {};
        UploadFailedEvent e;
        e.id = c->id, e.cloudPath = pathFor(c->cloudPath), e.versionPath = c->versionPath, e.attempt = m_uploadAttempt;
        e.reason = c->reason;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportUploadSuceededCommand>()) {
        if (isStale(c->attempt))
            return {};
        UploadSuceededEvent e;
        e.id = c->id, e.cloudPath = pathFor(c->cloudPath), e.versionPath = c->versionPath, e.payload = c->payload;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportUploadFinishedCommand>()) {
        UploadFinishedEvent e;
        // A success names the path its request went to (where the item is, the file moved since or not);
        // any other end the path the file has.
        e.id = c->id, e.cloudPath = c->result.base == UploadResult::Case::succeeded ? c->cloudPath : pathFor(c->cloudPath);
        e.versionPath = c->versionPath, e.result = c->result;
        e.fileStatus = m_fileStatus, e.attributes = c->attributes;
        if (c->fileRemoved)
            e.fileRemoved = true;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<AbortUploadCommand>()) {
        UploadAbortedEvent e;
        e.id = c->id, e.cloudPath = pathFor(c->cloudPath), e.versionPath = c->versionPath;
        if (c->removal)
            e.removal = true;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<CancelUploadCommand>()) {
        UploadCancelledEvent e;
        e.id = c->entityId(), e.cloudPath = c->cloudPath, e.options = c->options;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ChangeUploadVersionCommand>()) {
        UploadVersionChangedEvent e;
        e.id = c->id, e.newGroupId = c->newGroupId, e.newEntryId = c->newEntryId;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<RemoveUploadVersionCommand>()) {
        UploadVersionRemovedEvent e;
        e.id = c->id, e.versionPath = c->versionPath;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<MoveUploadVersionCommand>()) {
        UploadVersionMovedEvent e;
        e.id = c->id, e.versionPath = c->versionPath, e.sourcePath = c->sourcePath, e.targetPath = c->targetPath;
        return publisher(event(std::move(e)));
    }
    return makeUnexpected(unhandledCommandError(*command));
}

void UploadStatusAggregate::apply(const cqrs::EventPtr& event)
{
    if (event->as<UploadStartedEvent>()) {
        m_hasStarted = true;
    } else if (event->as<UploadFailedEvent>()) {
        ++m_uploadAttempt;
    } else if (auto moved = event->as<UploadVersionMovedEvent>()) {
        if (!m_hasStarted) {
            m_fileStatus = UploadFileStatus::intact();
            m_movedBeforeStart = moved->targetPath;
        }
        else if (m_fileStatus.base == UploadFileStatus::Case::moved)
            m_fileStatus = UploadFileStatus::moved(m_fileStatus.from, moved->targetPath);
        else
            m_fileStatus = UploadFileStatus::moved(moved->sourcePath, moved->targetPath);
    } else if (event->as<UploadVersionRemovedEvent>()) {
        m_fileStatus = UploadFileStatus::removed();
    } else if (event->as<UploadFinishedEvent>()) {
        m_hasStarted = false;
        m_fileStatus = UploadFileStatus::intact();
        m_movedBeforeStart.reset();
    }
}

Status UploadPreparationAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    if (auto c = command->as<ReportUploadPreparationSuccessCommand>()) {
        UploadPreparedEvent e;
        e.id = c->id, e.cloudPath = c->cloudPath, e.versionPath = c->versionPath, e.groupId = c->groupId;
        e.entryId = c->entryId, e.attributes = c->attributes;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportUploadPreparationFailureCommand>()) {
        UploadPreparationFailedEvent e;
        e.id = c->id, e.cloudPath = c->cloudPath, e.reason = c->reason, e.attributes = c->attributes;
        e.groupId = c->groupId, e.entryId = c->entryId;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportUploadReadyCommand>()) {
        UploadReadyEvent e;
        e.id = c->id, e.modifiedDate = c->modifiedDate, e.delay = c->delay;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportDelayedUploadReadyCommand>()) {
        DelayedUploadReadyEvent e;
        e.id = c->id, e.delay = c->delay;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportUploadCacheRoomCommand>()) {
        UploadCacheRoomEvent e;
        e.id = c->id, e.cloudPath = c->cloudPath;
        return publisher(event(std::move(e)));
    }
    return makeUnexpected(unhandledCommandError(*command));
}

Status UploadValidationAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    if (auto c = command->as<ValidateUploadCommand>()) {
        UploadInfo info{c->cloudPath, c->versionPath, c->attributes, c->isRetried};
        if (auto reason = m_validator->validate(info)) {
            UploadInvalidatedEvent e;
            e.id = c->id, e.cloudPath = c->cloudPath, e.reason = *reason, e.attributes = c->attributes;
            return publisher(event(std::move(e)));
        }
        UploadValidatedEvent e;
        e.id = c->id, e.cloudPath = c->cloudPath, e.versionPath = c->versionPath, e.attributes = c->attributes;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportUploadPreinvalidatedCommand>()) {
        UploadInvalidatedEvent e;
        e.id = c->id, e.cloudPath = c->cloudPath, e.reason = c->reason, e.attributes = c->attributes;
        return publisher(event(std::move(e)));
    }
    return makeUnexpected(unhandledCommandError(*command));
}

Status UploadQueueAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    if (command->as<PauseUploadsCommand>()) {
        UploadsPausedEvent e;
        e.id = kUploadsQueueId;
        return publisher(event(std::move(e)));
    }
    if (command->as<ResumeUploadsCommand>()) {
        UploadsResumedEvent e;
        e.id = kUploadsQueueId;
        return publisher(event(std::move(e)));
    }
    return makeUnexpected(unhandledCommandError(*command));
}

Status UploadDiscoveryAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    if (auto c = command->as<RetryUploadCommand>()) {
        UploadRetryRequestedEvent e;
        e.id = c->entityId(), e.cloudPath = c->path;
        return publisher(event(std::move(e)));
    }
    return makeUnexpected(unhandledCommandError(*command));
}

Status RegularUploadAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    if (auto c = command->as<ReportRegularUploadProgressCommand>()) {
        RegularUploadProgressChangedEvent e;
        e.id = c->id, e.cloudPath = c->cloudPath, e.bytesToSend = c->bytesToSend, e.bytesSent = c->bytesSent;
        e.attempt = c->attempt;
        return publisher(event(std::move(e)));
    }
    auto failed = [&](const std::string& id, const std::string& cloudPath, const std::string& versionPath,
                      UploadResponseInfo info, std::int64_t attempt) {
        RegularUploadFailedEvent e;
        e.id = id, e.cloudPath = cloudPath, e.versionPath = versionPath, e.attempt = attempt;
        e.reason = m_failureDetector->detectFailure(info).value_or(UploadFailureReason::unknownIssue);
        return publisher(event(std::move(e)));
    };
    if (auto c = command->as<ReportRegularUploadSuceededCommand>()) {
        auto payload = successPayload(c->responseJSON);
        if (payload && c->response && isSuccessStatus(c->response->statusCode)) {
            RegularUploadSuceededEvent e;
            e.id = c->id, e.cloudPath = c->cloudPath, e.versionPath = c->versionPath, e.payload = *payload;
            e.attempt = c->attempt;
            return publisher(event(std::move(e)));
        }
        return failed(c->id, c->cloudPath, c->versionPath, {c->cloudPath, c->responseJSON, c->response, std::nullopt},
                      c->attempt);
    }
    if (auto c = command->as<ReportRegularUploadFailedCommand>())
        return failed(c->id, c->cloudPath, c->versionPath, {c->cloudPath, std::nullopt, c->response, c->error}, c->attempt);
    return makeUnexpected(unhandledCommandError(*command));
}

Status ChunkedUploadAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    auto fail = [&](const std::string& id, ChunkedUploadFailureReason reason, std::optional<std::int64_t> attempt) {
        ChunkedUploadFailedEvent e;
        e.id = id, e.reason = std::move(reason), e.attempt = attempt;
        return publisher(event(std::move(e)));
    };
    if (auto c = command->as<ReportChunksMetadataCommand>()) {
        ChunkedUploadStartedEvent e;
        e.id = c->id, e.numberOfChunks = c->numberOfChunks, e.attributes = c->attributes, e.versionPath = c->versionPath;
        e.cloudPath = c->cloudPath, e.entryId = c->entryId, e.attempt = c->attempt, e.chunkSize = c->chunkSize;
        if (c->resumedSession && !c->resumedSession->uploadId.empty())
            e.resumedSession = c->resumedSession;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportChunkPreparedCommand>()) {
        if (m_state == SessionState::idle)
            return fail(c->id, ChunkedUploadFailureReason::unableToStartSession(), std::nullopt);
        // A chunk prepared for a session that has since expired; only chunk 1 opens a new one.
        if (m_state == SessionState::establishing && m_sessionExpired && c->number != 1)
            return {};
        PreparingChunkSucceededEvent e;
        e.id = c->id;
        // Before the session exists a chunk has no session id: chunk 1 opens the session, the others
        // (prepared while it is sent) wait for it.
        if (m_state == SessionState::establishing)
            e.chunk = UploadChunk{c->chunkPath, c->number, std::nullopt, c->number == m_numberOfChunks && c->number != 1,
                                  c->checksum};
        else
            e.chunk = UploadChunk{c->chunkPath, c->number, m_uploadId, c->number == m_numberOfChunks, c->checksum};
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportChunkPreparationFailureCommand>())
        return fail(c->id, ChunkedUploadFailureReason::unableToCreateChunk(ErrorDetails::from(c->error)), std::nullopt);
    if (auto c = command->as<ReportChunksMetadataPreparationFailureCommand>()) {
        ChunkedUploadFailedEvent e;
        e.id = c->id, e.reason = ChunkedUploadFailureReason::unableToReadFile(ErrorDetails::from(c->error));
        e.attempt = c->attempt, e.cloudPath = c->cloudPath, e.versionPath = c->versionPath;
        return publisher(event(std::move(e)));
    }
    // The answer of a chunk of another session than the current one (one that expired) changes nothing.
    auto otherSession = [&](const UploadChunk& chunk) {
        if (m_state == SessionState::establishing)
            return m_sessionExpired && chunk.uploadId.has_value();
        return chunk.uploadId && *chunk.uploadId != m_uploadId;
    };
    auto expired = [&](const std::string& id, const std::optional<HttpResponse>& response, std::int64_t attempt) -> std::optional<Status> {
        if (m_state != SessionState::resuming || !response || (response->statusCode != 404 && response->statusCode != 410))
            return std::nullopt;
        ChunkedUploadSessionExpiredEvent e;
        e.id = id, e.uploadId = m_uploadId, e.attempt = attempt;
        return publisher(event(std::move(e)));
    };
    if (auto c = command->as<ReportChunkUploadFailureCommand>()) {
        if (otherSession(c->chunk))
            return {};
        if (auto restarted = expired(c->id, c->response, c->attempt))
            return *restarted;
        auto reason = m_failureDetector->detectFailure({c->cloudPath, std::nullopt, c->response, c->error});
        return fail(c->id, ChunkedUploadFailureReason::unableToUploadChunk(reason.value_or(UploadFailureReason::unknownIssue)),
                    c->attempt);
    }
    if (auto c = command->as<ReportChunkUploadSucceededCommand>()) {
        if (otherSession(c->chunk))
            return {};
        if (!c->response || !isSuccessStatus(c->response->statusCode)) {
            if (auto restarted = expired(c->id, c->response, c->attempt))
                return *restarted;
            auto reason = m_failureDetector->detectFailure({c->cloudPath, c->responseJSON, c->response, std::nullopt});
            return fail(c->id, ChunkedUploadFailureReason::unableToUploadChunk(reason.value_or(UploadFailureReason::unknownIssue)),
                        c->attempt);
        }
        // An empty local checksum never proves the chunk arrived whole, even against an empty header.
        auto checksum = c->response->header("X-Orvane-Chunk-Sha512-Checksum");
        if (!checksum || c->chunk.checksum.empty() || *checksum != c->chunk.checksum)
            return fail(c->id, ChunkedUploadFailureReason::invalidChecksum(), c->attempt);
        if (c->chunk.number == 1) {
            auto uploadId = c->response->header("X-Orvane-Upload-Id");
            if (!uploadId)
                return fail(c->id, ChunkedUploadFailureReason::unableToStartSession(), c->attempt);
            ChunkedUploadSessionEstablishedEvent e;
            e.id = c->id, e.uploadId = *uploadId, e.attempt = c->attempt, e.chunkSize = m_chunkSize, e.numberOfChunks = m_numberOfChunks;
            return publisher(event(std::move(e)));
        }
        if (!c->chunk.isLast) {
            UploadingChunkSucceededEvent e;
            e.id = c->id, e.chunk = c->chunk, e.attempt = c->attempt;
            return publisher(event(std::move(e)));
        }
        auto payload = successPayload(c->responseJSON);
        if (!payload)
            return fail(c->id, ChunkedUploadFailureReason::unableToUploadChunk(UploadFailureReason::unknownIssue), c->attempt);
        ChunkedUploadSucceededEvent e;
        e.id = c->id, e.payload = *payload, e.attempt = c->attempt;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportChunkUploadProgressCommand>()) {
        UploadingChunkProgressChangedEvent e;
        e.id = c->id, e.chunk = c->chunk, e.bytesToSend = c->bytesToSend, e.bytesSent = c->bytesSent, e.attempt = c->attempt;
        return publisher(event(std::move(e)));
    }
    return makeUnexpected(unhandledCommandError(*command));
}

void ChunkedUploadAggregate::apply(const cqrs::EventPtr& event)
{
    if (auto started = event->as<ChunkedUploadStartedEvent>()) {
        m_state = started->resumedSession ? SessionState::resuming : SessionState::establishing;
        m_numberOfChunks = started->numberOfChunks;
        m_chunkSize = started->chunkSize;
        m_uploadId = started->resumedSession ? started->resumedSession->uploadId : std::string();
        m_sessionExpired = false;
    } else if (event->as<ChunkedUploadSessionExpiredEvent>()) {
        m_state = SessionState::establishing;
        m_sessionExpired = true;
        m_uploadId.clear();
    } else if (auto established = event->as<ChunkedUploadSessionEstablishedEvent>()) {
        if (m_state == SessionState::establishing) {
            m_state = SessionState::established;
            m_uploadId = established->uploadId;
        }
    }
}

std::optional<SkipReason> skipReason(const FileUploadFailure& failure)
{
    switch (failure.base) {
    case FileUploadFailure::Case::preparation: return std::nullopt;
    case FileUploadFailure::Case::validation:
        switch (failure.validationReason.value_or(UploadValidationFailureReason::invalidFilename)) {
        case UploadValidationFailureReason::fileTooLarge: return SkipReason::fileIsTooLarge;
        case UploadValidationFailureReason::excludedExtension: return SkipReason::excluded;
        case UploadValidationFailureReason::throttledExtension: return SkipReason::activeDatabase;
        case UploadValidationFailureReason::noContents: return SkipReason::noContents;
        case UploadValidationFailureReason::pathTooLong: return SkipReason::pathTooLong;
        case UploadValidationFailureReason::nameTooLong: return SkipReason::nameTooLong;
        // A name the service refuses is never uploaded: the file is listed as skipped, not left waiting.
        case UploadValidationFailureReason::invalidFilename: return SkipReason::unsupportedCharacters;
        default: return std::nullopt;
        }
    case FileUploadFailure::Case::upload:
        switch (failure.uploadReason.value_or(UploadFailureReason::unknownIssue)) {
        case UploadFailureReason::permissionDenied: return SkipReason::insufficientPermissions;
        case UploadFailureReason::fileLocked: return SkipReason::fileInUse;
        case UploadFailureReason::fileExists: return SkipReason::insufficientPermissions;
        case UploadFailureReason::folderExists: return SkipReason::insufficientPermissions;
        case UploadFailureReason::malwareDetected: return SkipReason::malwareDetected;
        case UploadFailureReason::folderTooBig: return SkipReason::tooManyFiles;
        case UploadFailureReason::fileValidationFailed: return SkipReason::unsupportedCharacters;
        case UploadFailureReason::googleDocFile: return SkipReason::googleDoc;
        case UploadFailureReason::outOfSpace: return SkipReason::outOfSpace;
        case UploadFailureReason::internalServerError: return SkipReason::unknown;
        case UploadFailureReason::noConnection: return SkipReason::noConnection;
        case UploadFailureReason::tooManyRequests: return SkipReason::serverTooBusy;
        case UploadFailureReason::unknownIssue: return SkipReason::unknown;
        }
    }
    return std::nullopt;
}

Status LocalFileStatusAggregate::handle(const cqrs::CommandPtr& command, const Publisher& publisher)
{
    auto now = std::chrono::system_clock::now();
    if (auto c = command->as<ReportFileUploadFailureCommand>()) {
        auto reason = skipReason(c->failure);
        if (!reason)
            return {};
        FileSkippedEvent e;
        e.id = c->entityId(), e.path = c->path, e.reason = *reason, e.timestamp = now;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<ReportFileUploadProgressCommand>()) {
        FileUploadProgressChangedEvent e;
        e.id = c->entityId(), e.path = c->path, e.progress = c->progress, e.bytesToSend = c->bytesToSend, e.timestamp = now;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<MoveFileCommand>()) {
        FileMovedEvent e;
        e.id = c->entityId(), e.sourcePath = c->sourcePath, e.targetPath = c->targetPath;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<MigrateFileCommand>()) {
        FileMigratedEvent e;
        e.id = c->entityId(), e.path = c->path;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<RemoveFileCommand>()) {
        FileRemovedEvent e;
        e.id = c->entityId(), e.path = c->path;
        if (c->hidden)
            e.hidden = true;
        return publisher(event(std::move(e)));
    }
    if (auto c = command->as<MoveDirectoryCommand>()) {
        DirectoryMovedEvent e;
        e.id = c->entityId(), e.sourcePath = c->sourcePath, e.targetPath = c->targetPath;
        return publisher(event(std::move(e)));
    }
    return makeUnexpected(unhandledCommandError(*command));
}

}  // namespace upload
