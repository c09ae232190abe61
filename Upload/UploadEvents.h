// Every event of the upload domain. Events are immutable once published; each kind is the type's own
// name letter for letter (UploadSuceededEvent included) and each encodes as a JSON object keyed by its
// field names ("entityId" for the entity id), optional fields left out when absent.
//
// Events of a transfer attempt carry `attempt` (the attempt number the status aggregate gave the
// upload), so that components can drop late results of an earlier attempt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "CQRS/Event.h"
#include "Upload/FileAttributes.h"
#include "Upload/UploadJson.h"
#include "Upload/UploadReasons.h"
#include "Upload/UploadRecords.h"
#include "Upload/UploadResult.h"
#include "Upload/UploadTransferObjects.h"

#define UPLOAD_EVENT(Type)                                    \
    struct Type final : cqrs::EventOf<Type> {                 \
        static constexpr std::string_view kind = #Type;       \
        std::string id;                                       \
        std::string entityId() const override { return id; }

#define UPLOAD_EVENT_JSON(Type, ...)                                                          \
    inline void to_json(nlohmann::json& json, const Type& value)                             \
    {                                                                                         \
        json = nlohmann::json::object();                                                      \
        json["entityId"] = value.id;                                                          \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(UPLOAD_JSON_PUT_FIELD, __VA_ARGS__))         \
    }                                                                                         \
    inline void from_json(const nlohmann::json& json, Type& value)                           \
    {                                                                                         \
        json.at("entityId").get_to(value.id);                                                 \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(UPLOAD_JSON_GET_FIELD, __VA_ARGS__))         \
    }
#define UPLOAD_EVENT_JSON_ID_ONLY(Type)                                                       \
    inline void to_json(nlohmann::json& json, const Type& value) { json = {{"entityId", value.id}}; } \
    inline void from_json(const nlohmann::json& json, Type& value) { json.at("entityId").get_to(value.id); }

namespace upload {

// Preparation.
UPLOAD_EVENT(UploadPreparedEvent)
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    FileAttributes attributes;
};
UPLOAD_EVENT_JSON(UploadPreparedEvent, cloudPath, versionPath, groupId, entryId, attributes)
UPLOAD_EVENT(UploadPreparationFailedEvent)
    std::string cloudPath;
    UploadPreparationFailureReason reason;
    FileAttributes attributes;
    // The cloud identity the upload was to update, as the preparation received it: a preparation made
    // again (its file was moved before it could be read) updates the same cloud entry.
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
};
UPLOAD_EVENT_JSON(UploadPreparationFailedEvent, cloudPath, reason, attributes, groupId, entryId)
UPLOAD_EVENT(UploadReadyEvent)
    Date modifiedDate{};
    std::optional<double> delay;
};
UPLOAD_EVENT_JSON(UploadReadyEvent, modifiedDate, delay)
UPLOAD_EVENT(DelayedUploadReadyEvent)
    double delay = 0;
};
UPLOAD_EVENT_JSON(DelayedUploadReadyEvent, delay)

// The upload cache has room again for a preparation that found none (the preparation's entity id and
// the path it read); the versioning policy decides whether the file is prepared again.
UPLOAD_EVENT(UploadCacheRoomEvent)
    std::string cloudPath;
};
UPLOAD_EVENT_JSON(UploadCacheRoomEvent, cloudPath)

// Validation.
UPLOAD_EVENT(UploadValidatedEvent)
    std::string cloudPath;
    std::string versionPath;
    FileAttributes attributes;
};
UPLOAD_EVENT_JSON(UploadValidatedEvent, cloudPath, versionPath, attributes)
UPLOAD_EVENT(UploadInvalidatedEvent)
    std::string cloudPath;
    UploadValidationFailureReason reason = UploadValidationFailureReason::invalidFilename;
    FileAttributes attributes;
};
UPLOAD_EVENT_JSON(UploadInvalidatedEvent, cloudPath, reason, attributes)

// Lifecycle.
UPLOAD_EVENT(UploadEnqueuedEvent)
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    FileAttributes attributes;
};
UPLOAD_EVENT_JSON(UploadEnqueuedEvent, cloudPath, versionPath, groupId, entryId, attributes)
UPLOAD_EVENT(UploadStartedEvent)
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    FileAttributes attributes;
    std::int64_t attempt = 1;
};
UPLOAD_EVENT_JSON(UploadStartedEvent, cloudPath, versionPath, groupId, entryId, attributes, attempt)
UPLOAD_EVENT(UploadProgressChangedEvent)
    std::string cloudPath;
    std::int64_t bytesToSend = 0;
    std::int64_t bytesSent = 0;
};
UPLOAD_EVENT_JSON(UploadProgressChangedEvent, cloudPath, bytesToSend, bytesSent)
UPLOAD_EVENT(UploadSuceededEvent)
    std::string cloudPath;
    std::string versionPath;
    UploadSuccessPayload payload;
};
UPLOAD_EVENT_JSON(UploadSuceededEvent, cloudPath, versionPath, payload)
UPLOAD_EVENT(UploadFailedEvent)
    std::string cloudPath;
    std::string versionPath;
    std::int64_t attempt = 1;
    UploadFailureReason reason = UploadFailureReason::unknownIssue;
};
UPLOAD_EVENT_JSON(UploadFailedEvent, cloudPath, versionPath, attempt, reason)
UPLOAD_EVENT(UploadAbortedEvent)
    std::string cloudPath;
    std::string versionPath;
    // Present (true) only for an abort by a new file's removal, which deletes what the request makes.
    std::optional<bool> removal;
};
UPLOAD_EVENT_JSON(UploadAbortedEvent, cloudPath, versionPath, removal)
UPLOAD_EVENT(UploadCancelledEvent)
    std::string cloudPath;
    CancelUploadOptions options;
};
UPLOAD_EVENT_JSON(UploadCancelledEvent, cloudPath, options)
UPLOAD_EVENT(UploadVersionChangedEvent)
    std::optional<std::string> newGroupId;
    std::string newEntryId;
};
UPLOAD_EVENT_JSON(UploadVersionChangedEvent, newGroupId, newEntryId)
UPLOAD_EVENT(UploadVersionRemovedEvent)
    std::string versionPath;
};
UPLOAD_EVENT_JSON(UploadVersionRemovedEvent, versionPath)
UPLOAD_EVENT(UploadVersionMovedEvent)
    std::string versionPath;
    std::string sourcePath;
    std::string targetPath;
};
UPLOAD_EVENT_JSON(UploadVersionMovedEvent, versionPath, sourcePath, targetPath)
UPLOAD_EVENT(UploadsPausedEvent)
};
UPLOAD_EVENT_JSON_ID_ONLY(UploadsPausedEvent)
UPLOAD_EVENT(UploadsResumedEvent)
};
UPLOAD_EVENT_JSON_ID_ONLY(UploadsResumedEvent)
UPLOAD_EVENT(UploadFinishedEvent)
    std::string cloudPath;
    std::string versionPath;
    UploadResult result;
    UploadFileStatus fileStatus;
    FileAttributes attributes;
    // Present (true) only for an upload its file's removal ended.
    std::optional<bool> fileRemoved;
};
UPLOAD_EVENT_JSON(UploadFinishedEvent, cloudPath, versionPath, result, fileStatus, attributes, fileRemoved)

// Retry and restore; the retry's entity id is the path in lower case.
UPLOAD_EVENT(UploadRetryRequestedEvent)
    std::string cloudPath;
};
UPLOAD_EVENT_JSON(UploadRetryRequestedEvent, cloudPath)
UPLOAD_EVENT(UploadVersionRestoredEvent)
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    FileAttributes attributes;
};
UPLOAD_EVENT_JSON(UploadVersionRestoredEvent, cloudPath, versionPath, groupId, entryId, attributes)

// Regular upload.
UPLOAD_EVENT(RegularUploadSuceededEvent)
    std::string cloudPath;
    std::string versionPath;
    UploadSuccessPayload payload;
    std::int64_t attempt = 1;
};
UPLOAD_EVENT_JSON(RegularUploadSuceededEvent, cloudPath, versionPath, payload, attempt)
UPLOAD_EVENT(RegularUploadFailedEvent)
    std::string cloudPath;
    std::string versionPath;
    UploadFailureReason reason = UploadFailureReason::unknownIssue;
    std::int64_t attempt = 1;
};
UPLOAD_EVENT_JSON(RegularUploadFailedEvent, cloudPath, versionPath, reason, attempt)
UPLOAD_EVENT(RegularUploadProgressChangedEvent)
    std::string cloudPath;
    std::int64_t bytesToSend = 0;
    std::int64_t bytesSent = 0;
    std::int64_t attempt = 1;
};
UPLOAD_EVENT_JSON(RegularUploadProgressChangedEvent, cloudPath, bytesToSend, bytesSent, attempt)

// Chunked upload.
UPLOAD_EVENT(ChunkedUploadStartedEvent)
    std::int64_t numberOfChunks = 0;
    FileAttributes attributes;
    std::string versionPath;
    std::string cloudPath;
    std::optional<std::string> entryId;
    std::int64_t attempt = 1;
    std::optional<std::int64_t> chunkSize{};
    // The stored session this attempt resumes, when the service may still hold it.
    std::optional<ChunkedUploadSession> resumedSession{};
};
UPLOAD_EVENT_JSON(ChunkedUploadStartedEvent, numberOfChunks, attributes, versionPath, cloudPath, entryId, attempt, chunkSize,
                  resumedSession)
UPLOAD_EVENT(PreparingChunkSucceededEvent)
    UploadChunk chunk;
};
UPLOAD_EVENT_JSON(PreparingChunkSucceededEvent, chunk)
UPLOAD_EVENT(ChunkedUploadSessionEstablishedEvent)
    std::string uploadId;
    std::int64_t attempt = 1;
    std::optional<std::int64_t> chunkSize{};
    std::optional<std::int64_t> numberOfChunks{};
};
UPLOAD_EVENT_JSON(ChunkedUploadSessionEstablishedEvent, uploadId, attempt, chunkSize, numberOfChunks)
// The service no longer knows the resumed session: the attempt starts again at chunk 1.
UPLOAD_EVENT(ChunkedUploadSessionExpiredEvent)
    std::string uploadId;
    std::int64_t attempt = 1;
};
UPLOAD_EVENT_JSON(ChunkedUploadSessionExpiredEvent, uploadId, attempt)
UPLOAD_EVENT(UploadingChunkProgressChangedEvent)
    UploadChunk chunk;
    std::int64_t bytesToSend = 0;
    std::int64_t bytesSent = 0;
    std::int64_t attempt = 1;
};
UPLOAD_EVENT_JSON(UploadingChunkProgressChangedEvent, chunk, bytesToSend, bytesSent, attempt)
UPLOAD_EVENT(UploadingChunkSucceededEvent)
    UploadChunk chunk;
    std::int64_t attempt = 1;
};
UPLOAD_EVENT_JSON(UploadingChunkSucceededEvent, chunk, attempt)
UPLOAD_EVENT(ChunkedUploadSucceededEvent)
    UploadSuccessPayload payload;
    std::int64_t attempt = 1;
};
UPLOAD_EVENT_JSON(ChunkedUploadSucceededEvent, payload, attempt)
// cloudPath and versionPath are set when the upload failed before its session started.
UPLOAD_EVENT(ChunkedUploadFailedEvent)
    ChunkedUploadFailureReason reason;
    std::optional<std::int64_t> attempt;
    std::optional<std::string> cloudPath;
    std::optional<std::string> versionPath;
};
UPLOAD_EVENT_JSON(ChunkedUploadFailedEvent, reason, attempt, cloudPath, versionPath)

// File events; entity id: the (first) path in lower case.
UPLOAD_EVENT(FileUploadProgressChangedEvent)
    std::string path;
    UploadProgress progress;
    std::int64_t bytesToSend = 0;
    Date timestamp{};
};
UPLOAD_EVENT_JSON(FileUploadProgressChangedEvent, path, progress, bytesToSend, timestamp)
UPLOAD_EVENT(FileSkippedEvent)
    std::string path;
    SkipReason reason = SkipReason::unknown;
    Date timestamp{};
};
UPLOAD_EVENT_JSON(FileSkippedEvent, path, reason, timestamp)
UPLOAD_EVENT(FileMovedEvent)
    std::string sourcePath;
    std::string targetPath;
};
UPLOAD_EVENT_JSON(FileMovedEvent, sourcePath, targetPath)
UPLOAD_EVENT(FileRemovedEvent)
    std::string path;
    // See RemoveFileCommand::hidden; absent in the events of earlier versions (a removal).
    std::optional<bool> hidden;
};
UPLOAD_EVENT_JSON(FileRemovedEvent, path, hidden)
UPLOAD_EVENT(DirectoryMovedEvent)
    std::string sourcePath;
    std::string targetPath;
};
UPLOAD_EVENT_JSON(DirectoryMovedEvent, sourcePath, targetPath)
UPLOAD_EVENT(DirectoryRemovedEvent)
    std::string path;
};
UPLOAD_EVENT_JSON(DirectoryRemovedEvent, path)
UPLOAD_EVENT(FileMigratedEvent)
    std::string path;
};
UPLOAD_EVENT_JSON(FileMigratedEvent, path)

template <class E>
cqrs::EventPtr event(E value)
{
    return std::make_shared<const E>(std::move(value));
}

}  // namespace upload

#undef UPLOAD_EVENT
