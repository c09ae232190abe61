// How an upload ended, what happened to its local file meanwhile, how a file's upload stands, and the
// cancel options: the small values that travel in the engine's commands and events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Upload/UploadJson.h"
#include "Upload/UploadReasons.h"

namespace upload {

struct UploadSuccessPayload {
    std::optional<std::string> groupId;
    std::string entryId;
    std::optional<std::string> conflictPath;  // the answer's "conflict_resolution_path"
    bool operator==(const UploadSuccessPayload&) const = default;
};
UPLOAD_JSON_FIELDS(UploadSuccessPayload, groupId, entryId, conflictPath)

// failed(reason:), succeeded(payload:) or aborted.
struct UploadResult {
    enum class Case { failed, succeeded, aborted };
    Case base = Case::aborted;
    std::optional<UploadFailureReason> reason;
    std::optional<UploadSuccessPayload> payload;

    static UploadResult failed(UploadFailureReason reason) { return {Case::failed, reason, {}}; }
    static UploadResult succeeded(UploadSuccessPayload payload) { return {Case::succeeded, {}, std::move(payload)}; }
    static UploadResult aborted() { return {Case::aborted, {}, {}}; }
    bool operator==(const UploadResult&) const = default;
};
std::string_view toString(UploadResult::Case result);
void to_json(nlohmann::json& json, const UploadResult& result);
void from_json(const nlohmann::json& json, UploadResult& result);

// uploading(bytesSent:), uploaded(entryId:), waiting, started, aborted.
struct UploadProgress {
    enum class Case { uploading, uploaded, waiting, started, aborted };
    Case base = Case::waiting;
    std::int64_t bytesSent = 0;  // uploading
    std::string entryId;         // uploaded

    static UploadProgress uploading(std::int64_t bytesSent) { return {Case::uploading, bytesSent, {}}; }
    static UploadProgress uploaded(std::string entryId) { return {Case::uploaded, 0, std::move(entryId)}; }
    static UploadProgress waiting() { return {Case::waiting, 0, {}}; }
    static UploadProgress started() { return {Case::started, 0, {}}; }
    static UploadProgress aborted() { return {Case::aborted, 0, {}}; }
    bool operator==(const UploadProgress&) const = default;
};
std::string_view toString(UploadProgress::Case progress);
void to_json(nlohmann::json& json, const UploadProgress& progress);
void from_json(const nlohmann::json& json, UploadProgress& progress);

// preparation(reason:), validation(reason:) or upload(reason:).
struct FileUploadFailure {
    enum class Case { preparation, validation, upload };
    Case base = Case::upload;
    std::optional<UploadPreparationFailureReason> preparationReason;
    std::optional<UploadValidationFailureReason> validationReason;
    std::optional<UploadFailureReason> uploadReason;
    bool operator==(const FileUploadFailure&) const = default;
};
void to_json(nlohmann::json& json, const FileUploadFailure& failure);
void from_json(const nlohmann::json& json, FileUploadFailure& failure);

// What happened to the local file while it was uploaded: intact, removed or moved(from:to:).
struct UploadFileStatus {
    enum class Case { intact, removed, moved };
    Case base = Case::intact;
    std::string from;
    std::string to;

    static UploadFileStatus intact() { return {}; }
    static UploadFileStatus removed() { return {Case::removed, {}, {}}; }
    static UploadFileStatus moved(std::string from, std::string to) { return {Case::moved, std::move(from), std::move(to)}; }
    bool operator==(const UploadFileStatus&) const = default;
};
void to_json(nlohmann::json& json, const UploadFileStatus& status);
void from_json(const nlohmann::json& json, UploadFileStatus& status);

// Which versions of a path a cancel covers; travels unchanged from the command to the event and
// encodes as its raw integer.
struct CancelUploadOptions {
    std::int64_t rawValue = 0;
    static CancelUploadOptions emptyFiles() { return {1}; }
    static CancelUploadOptions nonEmptyFiles() { return {2}; }
    static CancelUploadOptions all() { return {3}; }
    bool operator==(const CancelUploadOptions&) const = default;
};
inline void to_json(nlohmann::json& json, const CancelUploadOptions& options) { json = options.rawValue; }
inline void from_json(const nlohmann::json& json, CancelUploadOptions& options) { json.get_to(options.rawValue); }

}  // namespace upload
