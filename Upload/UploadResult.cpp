// JSON forms of the upload result, progress, file failure and file status values: an object whose
// "base" names the case, with the case's payload under its own key.
#include "Upload/UploadResult.h"

namespace upload {
namespace {

// Raises the JSON library's own exception type, so a caller that catches nlohmann::json::exception
// handles a bad "base" together with the errors that at() and get() throw for a missing key or a
// wrong type.
[[noreturn]] void failDecoding(const nlohmann::json& json, const std::string& what)
{
    throw nlohmann::json::other_error::create(501, what, &json);
}

std::string baseOf(const nlohmann::json& json)
{
    // The order matters: at("base") runs only once the key is known to exist, so null, an array,
    // an object without the key and {"base": 3} all end in the same error.
    if (!json.is_object() || !json.contains("base") || !json.at("base").is_string())
        failDecoding(json, "missing \"base\"");
    return json.at("base").get<std::string>();
}

}  // namespace

std::string_view toString(UploadResult::Case result)
{
    switch (result) {
    case UploadResult::Case::failed: return "failed";
    case UploadResult::Case::succeeded: return "succeeded";
    case UploadResult::Case::aborted: return "aborted";
    }
    // Reached only by a value outside the enumerators; from_json has no branch for this text and
    // would reject it.
    return "unknown";
}

void to_json(nlohmann::json& json, const UploadResult& result)
{
    json = {{"base", toString(result.base)}};
    // from_json requires "reason" for a failed result, so an unset one is written as unknownIssue
    // instead of being left out. The payload of a success is treated likewise, and aborted carries
    // "base" alone.
    if (result.base == UploadResult::Case::failed)
        json["reason"] = result.reason.value_or(UploadFailureReason::unknownIssue);
    if (result.base == UploadResult::Case::succeeded)
        json["payload"] = result.payload.value_or(UploadSuccessPayload{});
}

// Each branch decodes its payload before assigning, so when a key is missing, a value doesn't
// convert or the case is unknown, the exception leaves result as it was.
void from_json(const nlohmann::json& json, UploadResult& result)
{
    auto base = baseOf(json);
    if (base == "failed")
        result = UploadResult::failed(json.at("reason").get<UploadFailureReason>());
    else if (base == "succeeded")
        result = UploadResult::succeeded(json.at("payload").get<UploadSuccessPayload>());
    else if (base == "aborted")
        result = UploadResult::aborted();
    else
        failDecoding(json, "unknown upload result " + base);
}

std::string_view toString(UploadProgress::Case progress)
{
    switch (progress) {
    case UploadProgress::Case::uploading: return "uploading";
    case UploadProgress::Case::uploaded: return "uploaded";
    case UploadProgress::Case::waiting: return "waiting";
    case UploadProgress::Case::started: return "started";
    case UploadProgress::Case::aborted: return "aborted";
    }
    return "unknown";
}

// Only the field belonging to the case is written: uploading(1024) becomes {"base": "uploading",
// "bytesSent": 1024}, while waiting, started and aborted are just their "base".
void to_json(nlohmann::json& json, const UploadProgress& progress)
{
    json = {{"base", toString(progress.base)}};
    if (progress.base == UploadProgress::Case::uploading)
        json["bytesSent"] = progress.bytesSent;
    if (progress.base == UploadProgress::Case::uploaded)
        json["entryId"] = progress.entryId;
}

// The names must match those of toString above, letter for letter. A key of another case is
// ignored, but the case's own key must be present or at() throws.
void from_json(const nlohmann::json& json, UploadProgress& progress)
{
    auto base = baseOf(json);
    if (base == "uploading")
        progress = UploadProgress::uploading(json.at("bytesSent").get<std::int64_t>());
    else if (base == "uploaded")
        progress = UploadProgress::uploaded(json.at("entryId").get<std::string>());
    else if (base == "waiting")
        progress = UploadProgress::waiting();
    else if (base == "started")
        progress = UploadProgress::started();
    else if (base == "aborted")
        progress = UploadProgress::aborted();
    else
        failDecoding(json, "unknown upload progress " + base);
}

// All three cases share the key "reason"; "base" tells which of the three reason enums its value
// belongs to. An unset reason is replaced by a default, since from_json requires the key.
void to_json(nlohmann::json& json, const FileUploadFailure& failure)
{
    switch (failure.base) {
    case FileUploadFailure::Case::preparation:
        json = {{"base", "preparation"}, {"reason", failure.preparationReason.value_or(UploadPreparationFailureReason{})}};
        break;
    case FileUploadFailure::Case::validation:
        json = {{"base", "validation"},
                {"reason", failure.validationReason.value_or(UploadValidationFailureReason::invalidFilename)}};
        break;
    case FileUploadFailure::Case::upload:
        json = {{"base", "upload"}, {"reason", failure.uploadReason.value_or(UploadFailureReason::unknownIssue)}};
        break;
    }
}

void from_json(const nlohmann::json& json, FileUploadFailure& failure)
{
    auto base = baseOf(json);
    // Clears the reasons of an earlier value. Without this, reading an "upload" failure into an
    // object that held a validation reason would leave both set, and it would not compare equal to
    // a freshly read one.
    failure = FileUploadFailure{};
    if (base == "preparation") {
        failure.base = FileUploadFailure::Case::preparation;
        failure.preparationReason = json.at("reason").get<UploadPreparationFailureReason>();
    } else if (base == "validation") {
        failure.base = FileUploadFailure::Case::validation;
        failure.validationReason = json.at("reason").get<UploadValidationFailureReason>();
    } else if (base == "upload") {
        failure.base = FileUploadFailure::Case::upload;
        failure.uploadReason = json.at("reason").get<UploadFailureReason>();
    } else {
        failDecoding(json, "unknown file upload failure " + base);
    }
}

// The paths are written for moved only, even if another case has them filled in.
void to_json(nlohmann::json& json, const UploadFileStatus& status)
{
    switch (status.base) {
    case UploadFileStatus::Case::intact: json = {{"base", "intact"}}; break;
    case UploadFileStatus::Case::removed: json = {{"base", "removed"}}; break;
    case UploadFileStatus::Case::moved: json = {{"base", "moved"}, {"from", status.from}, {"to", status.to}}; break;
    }
}

// A move needs both paths: with "from" but no "to", at() throws before the assignment and status
// keeps its old value.
void from_json(const nlohmann::json& json, UploadFileStatus& status)
{
    auto base = baseOf(json);
    if (base == "intact")
        status = UploadFileStatus::intact();
    else if (base == "removed")
        status = UploadFileStatus::removed();
    else if (base == "moved")
        status = UploadFileStatus::moved(json.at("from").get<std::string>(), json.at("to").get<std::string>());
    else
        failDecoding(json, "unknown file status " + base);
}

}  // namespace upload
