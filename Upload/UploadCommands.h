// Every command of the upload domain. Commands live in memory only; each kind is the type's own name
// and each entity id names the upload (its UUID text), the file (its path in lower case), the upload
// queue ("uploads-queue-id") or one chunk of an upload (upload id, "#", chunk number).
//
// Report and start commands of a transfer carry `attempt`, the attempt of the upload they belong to, so
// that late results of an earlier attempt are told apart and dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "CQRS/Command.h"
#include "Upload/FileAttributes.h"
#include "Upload/UploadReasons.h"
#include "Upload/UploadRecords.h"
#include "Upload/UploadResult.h"
#include "Upload/UploadTransferObjects.h"

namespace upload {

inline constexpr const char* kUploadsQueueId = "uploads-queue-id";

std::string lowercasedPath(std::string_view path);

#define UPLOAD_COMMAND(Type)                                  \
    struct Type final : cqrs::CommandOf<Type> {               \
        static constexpr std::string_view kind = #Type;

#define UPLOAD_COMMAND_ID                                     \
    std::string id;                                           \
    std::string entityId() const override { return id; }

// Preparation (commander, preparation worker, versioning policy).
UPLOAD_COMMAND(PrepareUploadCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    // The file handed over, when the host knows it: another file found at the path by the time it is
    // copied is not this upload's, and the preparation fails as for a file gone.
    std::optional<LocalFileIdentity> sourceFile;
};
UPLOAD_COMMAND(DelayUploadCommand)
    UPLOAD_COMMAND_ID
    double delay = 0;  // seconds
};
UPLOAD_COMMAND(ReportUploadPreparationSuccessCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    FileAttributes attributes;
};
UPLOAD_COMMAND(ReportUploadPreparationFailureCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    UploadPreparationFailureReason reason;
    FileAttributes attributes;
    std::optional<std::string> groupId;  // both as the preparation received them
    std::optional<std::string> entryId;
};
UPLOAD_COMMAND(ReportUploadReadyCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    Date modifiedDate{};
    std::optional<double> delay;
};
UPLOAD_COMMAND(ReportDelayedUploadReadyCommand)
    UPLOAD_COMMAND_ID
    double delay = 0;
};
// A preparation that found no room in the upload cache: its disk has room for the file again.
UPLOAD_COMMAND(ReportUploadCacheRoomCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;  // the path that preparation read
};
UPLOAD_COMMAND(ReportUploadPreinvalidatedCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    UploadValidationFailureReason reason = UploadValidationFailureReason::invalidParent;
    FileAttributes attributes;
};

// Validation.
UPLOAD_COMMAND(ValidateUploadCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    FileAttributes attributes;
    bool isRetried = false;
    bool operator==(const ValidateUploadCommand& other) const
    {
        return id == other.id && cloudPath == other.cloudPath && versionPath == other.versionPath &&
               attributes == other.attributes && isRetried == other.isRetried;
    }
};

// Upload lifecycle (status aggregate).
UPLOAD_COMMAND(EnqueueUploadCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    FileAttributes attributes;
};
UPLOAD_COMMAND(StartUploadCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    FileAttributes attributes;
};
UPLOAD_COMMAND(AbortUploadCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    // Stopped by the removal of a new file, which deletes what the request makes in the cloud: a request
    // the service has whole is let answer (see UploadTask::cancelAwaitingAnswer).
    bool removal = false;
};
UPLOAD_COMMAND(ReportUploadProgressCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::int64_t bytesToSend = 0;
    std::int64_t bytesSent = 0;
    std::optional<std::int64_t> attempt;
};
UPLOAD_COMMAND(ReportUploadSuceededCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    UploadSuccessPayload payload;
    std::optional<std::int64_t> attempt;
};
UPLOAD_COMMAND(ReportUploadFailedCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    UploadFailureReason reason = UploadFailureReason::unknownIssue;
    std::optional<std::int64_t> attempt;
};
UPLOAD_COMMAND(ReportUploadFinishedCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    UploadResult result;
    FileAttributes attributes;
    // Ended by its file's removal (made on purpose: nothing to tell the user).
    bool fileRemoved = false;
    bool operator==(const ReportUploadFinishedCommand& other) const
    {
        return id == other.id && cloudPath == other.cloudPath && versionPath == other.versionPath &&
               result == other.result && attributes == other.attributes && fileRemoved == other.fileRemoved;
    }
};
// Entity id: the cloud path in lower case.
UPLOAD_COMMAND(CancelUploadCommand)
    std::string cloudPath;
    CancelUploadOptions options;
    std::string entityId() const override { return lowercasedPath(cloudPath); }
};
UPLOAD_COMMAND(PauseUploadsCommand)
    UPLOAD_COMMAND_ID
};
UPLOAD_COMMAND(ResumeUploadsCommand)
    UPLOAD_COMMAND_ID
};
// Entity id: the path in lower case.
UPLOAD_COMMAND(RetryUploadCommand)
    std::string path;
    std::string entityId() const override { return lowercasedPath(path); }
};
UPLOAD_COMMAND(ChangeUploadVersionCommand)
    UPLOAD_COMMAND_ID
    std::optional<std::string> newGroupId;
    std::string newEntryId;
};
UPLOAD_COMMAND(RemoveUploadVersionCommand)
    UPLOAD_COMMAND_ID
    std::string versionPath;
};
UPLOAD_COMMAND(MoveUploadVersionCommand)
    UPLOAD_COMMAND_ID
    std::string versionPath;
    std::string sourcePath;
    std::string targetPath;
};

// Regular upload.
UPLOAD_COMMAND(StartRegularUploadCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    FileAttributes attributes;
    std::int64_t attempt = 1;
};
UPLOAD_COMMAND(AbortRegularUploadCommand)
    UPLOAD_COMMAND_ID
    bool removal = false;  // as AbortUploadCommand's
};
UPLOAD_COMMAND(ReportRegularUploadProgressCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::int64_t bytesToSend = 0;
    std::int64_t bytesSent = 0;
    std::int64_t attempt = 1;
};
UPLOAD_COMMAND(ReportRegularUploadSuceededCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    nlohmann::json responseJSON;
    std::optional<HttpResponse> response;
    std::int64_t attempt = 1;
};
UPLOAD_COMMAND(ReportRegularUploadFailedCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    Error error;
    std::optional<HttpResponse> response;
    std::int64_t attempt = 1;
};

// Chunked upload.
UPLOAD_COMMAND(StartChunkedUploadCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> entryId;
    FileAttributes attributes;
    std::int64_t attempt = 1;
};
UPLOAD_COMMAND(PrepareChunkCommand)
    UPLOAD_COMMAND_ID
    std::int64_t number = 1;
    std::string versionPath;
    FileAttributes attributes;
};
UPLOAD_COMMAND(RemoveChunkCommand)
    UPLOAD_COMMAND_ID
    std::string versionPath;
    std::int64_t number = 1;
};
UPLOAD_COMMAND(FinishChunkedUploadCommand)
    UPLOAD_COMMAND_ID
};
UPLOAD_COMMAND(ReportChunksMetadataCommand)
    UPLOAD_COMMAND_ID
    std::string cloudPath;
    std::string versionPath;
    std::optional<std::string> entryId;
    FileAttributes attributes;
    std::int64_t numberOfChunks = 0;
    std::int64_t attempt = 1;
    std::optional<std::int64_t> chunkSize{};
    std::optional<ChunkedUploadSession> resumedSession{};
};
// cloudPath and versionPath let the upload be reported failed before its chunked session started.
UPLOAD_COMMAND(ReportChunksMetadataPreparationFailureCommand)
    UPLOAD_COMMAND_ID
    Error error;
    std::optional<std::string> cloudPath;
    std::optional<std::string> versionPath;
    std::int64_t attempt = 1;
};
UPLOAD_COMMAND(ReportChunkPreparedCommand)
    UPLOAD_COMMAND_ID
    std::int64_t number = 1;
    std::string checksum;
    std::string chunkPath;
};
UPLOAD_COMMAND(ReportChunkPreparationFailureCommand)
    UPLOAD_COMMAND_ID
    std::int64_t number = 1;
    Error error;
};
// Entity id: the upload id, "#" and the chunk number, so each chunk has its own worker.
UPLOAD_COMMAND(UploadChunkCommand)
    std::string uploadId;
    std::string cloudPath;
    FileAttributes attributes;
    UploadChunk chunk;
    std::optional<std::string> entryId;
    std::int64_t attempt = 1;
    std::string entityId() const override { return uploadId + "#" + std::to_string(chunk.number); }
};
UPLOAD_COMMAND(AbortChunkedUploadCommand)
    std::string uploadId;
    std::int64_t number = 1;
    bool removal = false;  // as AbortUploadCommand's
    std::string entityId() const override { return uploadId + "#" + std::to_string(number); }
};
UPLOAD_COMMAND(ReportChunkUploadProgressCommand)
    UPLOAD_COMMAND_ID
    UploadChunk chunk;
    std::int64_t bytesToSend = 0;
    std::int64_t bytesSent = 0;
    std::int64_t attempt = 1;
};
UPLOAD_COMMAND(ReportChunkUploadSucceededCommand)
    UPLOAD_COMMAND_ID
    UploadChunk chunk;
    std::string cloudPath;
    nlohmann::json responseJSON;
    std::optional<HttpResponse> response;
    std::int64_t attempt = 1;
};
UPLOAD_COMMAND(ReportChunkUploadFailureCommand)
    UPLOAD_COMMAND_ID
    UploadChunk chunk;
    std::string cloudPath;
    Error error;
    std::optional<HttpResponse> response;
    std::int64_t attempt = 1;
};

// Local file status; entity id: the (first) path in lower case.
UPLOAD_COMMAND(ReportFileUploadProgressCommand)
    std::string path;
    UploadProgress progress;
    std::int64_t bytesToSend = 0;
    std::string entityId() const override { return lowercasedPath(path); }
};
UPLOAD_COMMAND(ReportFileUploadFailureCommand)
    std::string path;
    FileUploadFailure failure;
    std::string entityId() const override { return lowercasedPath(path); }
};
UPLOAD_COMMAND(MoveFileCommand)
    std::string sourcePath;
    std::string targetPath;
    std::string entityId() const override { return lowercasedPath(sourcePath); }
};
UPLOAD_COMMAND(RemoveFileCommand)
    std::string path;
    // The file took a temporary name that is never uploaded: what its requests already made stays.
    bool hidden = false;
    std::string entityId() const override { return lowercasedPath(path); }
};
UPLOAD_COMMAND(MigrateFileCommand)
    std::string path;
    std::string entityId() const override { return lowercasedPath(path); }
};
UPLOAD_COMMAND(MoveDirectoryCommand)
    std::string sourcePath;
    std::string targetPath;
    std::string entityId() const override { return lowercasedPath(sourcePath); }
};

#undef UPLOAD_COMMAND_ID
#undef UPLOAD_COMMAND

// Shorthand for making a command to perform.
template <class C>
cqrs::CommandPtr command(C value)
{
    return std::make_shared<const C>(std::move(value));
}

}  // namespace upload
