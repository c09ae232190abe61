// The rows the engine keeps in the host's repositories: recent uploads, skipped files, uploading files
// and prepared uploads. The first three are keyed by the path in lower case; a prepared upload by its
// upload's entity id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// One version of a file copied into the upload cache; what survives a restart of the engine.
struct PreparedUpload {
    std::string id;  // the upload's entity id
    std::string cloudPath;
    std::string versionPath;
    FileAttributes attributes;
    std::optional<std::string> groupId;
    std::optional<std::string> entryId;
    PreparedUploadStatus status = PreparedUploadStatus::pending;

    // A copy with the status, and the modification date replaced when one is given.
    PreparedUpload with(PreparedUploadStatus newStatus, std::optional<Date> modifiedDate = std::nullopt) const;
    bool operator==(const PreparedUpload&) const = default;
};
UPLOAD_JSON_FIELDS(PreparedUpload, id, cloudPath, versionPath, attributes, groupId, entryId, status)

}  // namespace upload
