// The carriers between the engine and its host: FileDTO for one file, ChunkDTO for one chunk sent by
// the uploader, UploadChunk (the engine's own chunk record), and the HTTP answer and request progress
// the uploader reports.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Upload/FileAttributes.h"
#include "Upload/UploadJson.h"

namespace upload {

struct UploadChunk {
    std::string path;  // the chunk file
    std::int64_t number = 0;
    std::optional<std::string> uploadId;
    bool isLast = false;
    std::string checksum;
    bool operator==(const UploadChunk&) const = default;
};
UPLOAD_JSON_FIELDS(UploadChunk, path, number, uploadId, isLast, checksum)

// Value type.
struct FileDTO {
    std::optional<std::string> groupId;
    std::string entryId;
    std::string path;
    std::optional<std::string> versionPath;
    std::optional<double> modificationDate;  // seconds since 1970
    std::optional<std::int64_t> size;

    // The engine-side form: date and size from the attributes when given.
    static FileDTO make(std::optional<std::string> groupId, std::string entryId, std::string path,
                        std::string versionPath, const std::optional<FileAttributes>& attributes);
    FileDTO updating(std::string newPath) const;
    bool operator==(const FileDTO&) const = default;
};

// Made only from an UploadChunk, field for field.
struct ChunkDTO {
    std::string path;
    std::int64_t number = 0;
    std::string checksum;
    bool isLast = false;
    std::optional<std::string> uploadId;

    static ChunkDTO from(const UploadChunk& chunk) { return {chunk.path, chunk.number, chunk.checksum, chunk.isLast, chunk.uploadId}; }
};

// An HTTP answer as the uploader reports it; header names compare without regard to letter case.
struct HttpResponse {
    int statusCode = 0;
    std::map<std::string, std::string> headers;

    std::optional<std::string> header(std::string_view name) const;
};

// The uploader's progress object: fraction completed and the unit counts (bytes).
struct RequestProgress {
    double fractionCompleted = 0;
    std::int64_t totalUnitCount = 0;
    std::int64_t completedUnitCount = 0;
};

// The error code of a cancelled request; workers tell an abort from a failure by it.
inline constexpr int kCancelledRequestErrorCode = -999;

}  // namespace upload
