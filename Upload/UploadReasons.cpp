// Names and JSON forms of the failure, validation and skip reasons.
#include "Upload/UploadReasons.h"

#include <array>

namespace upload {
namespace {

template <class E, std::size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, E value)
{
    auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::string_view("unknown");
}

template <class E, std::size_t N>
std::optional<E> valueOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::size_t index = 0; index < N; ++index)
        if (names[index] == name)
            return static_cast<E>(index);
    return std::nullopt;
}

[[noreturn]] void failDecoding(const nlohmann::json& json, const std::string& what)
{
    throw nlohmann::json::other_error::create(501, what, &json);
}

constexpr std::array<std::string_view, 13> kUploadFailureNames = {
    "permissionDenied", "fileLocked", "fileExists", "folderExists", "malwareDetected",
    "folderTooBig", "fileValidationFailed", "googleDocFile", "outOfSpace", "internalServerError",
    "noConnection", "tooManyRequests", "unknownIssue"};
constexpr std::array<std::string_view, 5> kPreparationFailureNames = {
    "unableToRemovePreviousItem", "unableToCreateDirectory", "unableToCopyFile", "unableToFetchAttributes",
    "unableToUpdateAttributes"};
constexpr std::array<std::string_view, 5> kChunkedFailureNames = {
    "unableToCreateChunk", "unableToReadFile", "unableToUploadChunk", "invalidChecksum", "unableToStartSession"};
constexpr std::array<std::string_view, 10> kValidationFailureNames = {
    "fileTooLarge", "excludedExtension", "throttledExtension", "noContents", "pathTooLong",
    "nameTooLong", "invalidFilename", "invalidFileHeader", "invalidParent", "missingVersion"};
constexpr std::array<std::string_view, 17> kSkipReasonNames = {
    "unknown", "insufficientPermissions", "tooManyFiles", "fileIsTooLarge", "fileInUse", "excluded",
    "malwareDetected", "unsupportedCharacters", "noConnection", "nameTooLong", "pathTooLong",
    "unableToDownload", "noContents", "googleDoc", "outOfSpace", "activeDatabase", "serverTooBusy"};

std::string baseOf(const nlohmann::json& json)
{
    if (!json.is_object() || !json.contains("base") || !json.at("base").is_string())
        failDecoding(json, "missing \"base\"");
    return json.at("base").get<std::string>();
}

}  // namespace

ErrorDetails ErrorDetails::from(const Error& error)
{
    return ErrorDetails{error.code, debugOrLocalizedDescription(error)};
}

void to_json(nlohmann::json& json, const ErrorDetails& details)
{
    json = {{"code", details.code}};
    if (details.message)
        json["message"] = *details.message;
}

void from_json(const nlohmann::json& json, ErrorDetails& details)
{
    json.at("code").get_to(details.code);
    auto message = json.find("message");
    if (message == json.end() || message->is_null())
        details.message.reset();
    else
        details.message = message->get<std::string>();
}

std::string_view toString(UploadFailureReason reason) { return nameOf(kUploadFailureNames, reason); }
std::optional<UploadFailureReason> uploadFailureReasonFromString(std::string_view name)
{
    return valueOf<UploadFailureReason>(kUploadFailureNames, name);
}
void to_json(nlohmann::json& json, UploadFailureReason reason) { json = {{"base", toString(reason)}}; }
void from_json(const nlohmann::json& json, UploadFailureReason& reason)
{
    auto base = baseOf(json);
    auto value = uploadFailureReasonFromString(base);
    if (!value)
        failDecoding(json, "unknown upload failure reason " + base);
    reason = *value;
}

std::string_view toString(UploadPreparationFailureReason::Case reason) { return nameOf(kPreparationFailureNames, reason); }
void to_json(nlohmann::json& json, const UploadPreparationFailureReason& reason)
{
    json = {{"base", toString(reason.base)}, {"errorDetails", reason.details}};
}
void from_json(const nlohmann::json& json, UploadPreparationFailureReason& reason)
{
    auto base = baseOf(json);
    auto value = valueOf<UploadPreparationFailureReason::Case>(kPreparationFailureNames, base);
    if (!value)
        failDecoding(json, "unknown preparation failure reason " + base);
    reason.base = *value;
    json.at("errorDetails").get_to(reason.details);
}

std::string_view toString(ChunkedUploadFailureReason::Case reason) { return nameOf(kChunkedFailureNames, reason); }
void to_json(nlohmann::json& json, const ChunkedUploadFailureReason& reason)
{
    json = {{"base", toString(reason.base)}};
    using Case = ChunkedUploadFailureReason::Case;
    if ((reason.base == Case::unableToCreateChunk || reason.base == Case::unableToReadFile) && reason.details)
        json["details"] = *reason.details;
    if (reason.base == Case::unableToUploadChunk)
        json["uploadFailureReason"] = reason.uploadFailureReason.value_or(UploadFailureReason::unknownIssue);
}
void from_json(const nlohmann::json& json, ChunkedUploadFailureReason& reason)
{
    auto base = baseOf(json);
    auto value = valueOf<ChunkedUploadFailureReason::Case>(kChunkedFailureNames, base);
    if (!value)
        failDecoding(json, "unknown chunked upload failure reason " + base);
    using Case = ChunkedUploadFailureReason::Case;
    reason = ChunkedUploadFailureReason{*value, {}, {}};
    if (*value == Case::unableToCreateChunk || *value == Case::unableToReadFile)
        reason.details = json.at("details").get<ErrorDetails>();
    if (*value == Case::unableToUploadChunk)
        reason.uploadFailureReason = json.at("uploadFailureReason").get<UploadFailureReason>();
}

std::string_view toString(UploadValidationFailureReason reason) { return nameOf(kValidationFailureNames, reason); }
void to_json(nlohmann::json& json, UploadValidationFailureReason reason) { json = toString(reason); }
void from_json(const nlohmann::json& json, UploadValidationFailureReason& reason)
{
    auto value = json.is_string() ? valueOf<UploadValidationFailureReason>(kValidationFailureNames, json.get<std::string>())
                                  : std::nullopt;
    if (!value)
        failDecoding(json, "unknown validation failure reason");
    reason = *value;
}

std::string_view toString(SkipReason reason) { return nameOf(kSkipReasonNames, reason); }
std::optional<SkipReason> skipReasonFromString(std::string_view name) { return valueOf<SkipReason>(kSkipReasonNames, name); }
void to_json(nlohmann::json& json, SkipReason reason) { json = toString(reason); }
void from_json(const nlohmann::json& json, SkipReason& reason)
{
    auto value = json.is_string() ? skipReasonFromString(json.get<std::string>()) : std::nullopt;
    if (!value)
        failDecoding(json, "unknown skip reason");
    reason = *value;
}

Error unhandledCommandError(const cqrs::Command& command)
{
    auto text = "Unhandled command kind " + std::string(command.kindName());
    return Error::make(kCommandHandlerErrorDomain, 0, text, {{Error::kLocalizedDescriptionKey, text}});
}

Error unhandledEventError(const cqrs::Event& event)
{
    auto text = "Unhandled event kind " + std::string(event.kindName());
    return Error::make(kEventObserverErrorDomain, 0, text, {{Error::kLocalizedDescriptionKey, text}});
}

std::string debugOrLocalizedDescription(const Error& error)
{
    auto debug = error.userInfo.find(Error::kDebugDescriptionKey);
    if (debug != error.userInfo.end() && debug->is_string())
        return debug->get<std::string>();
    return error.localizedDescription();
}

}  // namespace upload
