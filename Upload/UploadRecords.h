// The rows the engine keeps in the host's repositories: recent uploads, skipped files, uploading files
// and prepared uploads. The first three are keyed by the path in lower case; a prepared upload by its
// upload's entity id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Upload/FileAttributes.h"
#include "Upload/UploadJson.h"
#include "Upload/UploadReasons.h"

namespace upload {

struct RecentUpload {
    std::string path;
    Date timestamp{};
    std::string entryId;
    std::string id() const;
};
UPLOAD_JSON_FIELDS(RecentUpload, path, timestamp, entryId)

struct SkippedFile {
    std::string path;
    Date timestamp{};
    SkipReason reason = SkipReason::unknown;
    std::string id() const;
    bool operator==(const SkippedFile&) const = default;
};
UPLOAD_JSON_FIELDS(SkippedFile, path, timestamp, reason)

enum class UploadingFileStatus { started, waiting, paused };
std::string_view toString(UploadingFileStatus status);
std::optional<UploadingFileStatus> uploadingFileStatusFromString(std::string_view text);

struct UploadingFile {
    std::string path;
    UploadingFileStatus status = UploadingFileStatus::waiting;
    std::int64_t bytesToSend = 0;
    std::int64_t bytesSent = 0;
    std::string id() const;
};

enum class PreparedUploadStatus { pending, throttled, ready, failed };
std::string_view toString(PreparedUploadStatus status);
void to_json(nlohmann::json& json, PreparedUploadStatus status);
void from_json(const nlohmann::json& json, PreparedUploadStatus& status);

// The service's session of a chunked upload under way, kept with its prepared upload so that an engine
// started again after a crash resumes at the first unfinished chunk instead of sending the file again.
// Chunk 1 opens the session, so finishedChunks always holds 1; the last chunk never appears (it ends
// the upload and the row with it).
struct ChunkedUploadSession {
    std::string uploadId;  // the service's "X-Orvane-Upload-Id"
    std::int64_t chunkSize = 0;
    std::int64_t numberOfChunks = 0;
    std::vector<std::int64_t> finishedChunks;  // ascending, no duplicates
    bool operator==(const ChunkedUploadSession&) const = default;
};
UPLOAD_JSON_FIELDS(ChunkedUploadSession, uploadId, chunkSize, numberOfChunks, finishedChunks)

// One version of a file copied into the upload cache; what survives a restart of the engine.
struct PreparedUpload {
    std::string id;  // the upload's entity id
    std::string cloudPath;
    std::string versionPath;
    FileAttributes attributes;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    PreparedUploadStatus status = PreparedUploadStatus::pending;
    // Set while a chunked upload of this version has a session at the service; stored under
    // "chunkedSession", left out when none.
    std::optional<ChunkedUploadSession> chunkedSession{};

    // A copy with the status, and the modification date replaced when one is given.
    PreparedUpload with(PreparedUploadStatus newStatus, std::optional<Date> modifiedDate = std::nullopt) const;
    bool operator==(const PreparedUpload&) const = default;
};
UPLOAD_JSON_FIELDS(PreparedUpload, id, cloudPath, versionPath, attributes, groupId, entryId, status, chunkedSession)

}  // namespace upload
