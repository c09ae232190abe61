// The names of every way an upload can fail or be refused or skipped, with their JSON forms, and the
// two handler errors of components handed a command or event they do not know.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "CQRS/Command.h"
#include "CQRS/Event.h"
#include "Platform/Error.h"

namespace upload {

// The error domains of the engine's own errors.
inline constexpr const char* kCommandHandlerErrorDomain = "upload.CommandHandlerError";
inline constexpr const char* kEventObserverErrorDomain = "upload.EventObserverError";

// A failure's code and text, taken from the underlying error.
struct ErrorDetails {
    std::int64_t code = 0;
    std::optional<std::string> message;

    // code: the error's code; message: its debug description, else its localized description.
    static ErrorDetails from(const Error& error);
    bool operator==(const ErrorDetails&) const = default;
};
void to_json(nlohmann::json& json, const ErrorDetails& details);
void from_json(const nlohmann::json& json, ErrorDetails& details);

enum class UploadFailureReason {
    permissionDenied,
    fileLocked,
    fileExists,
    folderExists,
    malwareDetected,
    folderTooBig,
    fileValidationFailed,
    googleDocFile,
    outOfSpace,
    internalServerError,
    noConnection,
    tooManyRequests,
    unknownIssue,
};
std::string_view toString(UploadFailureReason reason);
std::optional<UploadFailureReason> uploadFailureReasonFromString(std::string_view name);
void to_json(nlohmann::json& json, UploadFailureReason reason);
void from_json(const nlohmann::json& json, UploadFailureReason& reason);

struct UploadPreparationFailureReason {
    enum class Case {
        unableToRemovePreviousItem,
        unableToCreateDirectory,
        unableToCopyFile,
        unableToFetchAttributes,
        unableToUpdateAttributes,
    };
    Case base = Case::unableToCopyFile;
    ErrorDetails details;
    bool operator==(const UploadPreparationFailureReason&) const = default;
};
std::string_view toString(UploadPreparationFailureReason::Case reason);
void to_json(nlohmann::json& json, const UploadPreparationFailureReason& reason);
void from_json(const nlohmann::json& json, UploadPreparationFailureReason& reason);

struct ChunkedUploadFailureReason {
    enum class Case { unableToCreateChunk, unableToReadFile, unableToUploadChunk, invalidChecksum, unableToStartSession };
    Case base = Case::unableToStartSession;
    std::optional<ErrorDetails> details;                    // unableToCreateChunk, unableToReadFile
    std::optional<UploadFailureReason> uploadFailureReason;  // unableToUploadChunk

    static ChunkedUploadFailureReason unableToCreateChunk(ErrorDetails details) { return {Case::unableToCreateChunk, details, {}}; }
    static ChunkedUploadFailureReason unableToReadFile(ErrorDetails details) { return {Case::unableToReadFile, details, {}}; }
    static ChunkedUploadFailureReason unableToUploadChunk(UploadFailureReason reason) { return {Case::unableToUploadChunk, {}, reason}; }
    static ChunkedUploadFailureReason invalidChecksum() { return {Case::invalidChecksum, {}, {}}; }
    static ChunkedUploadFailureReason unableToStartSession() { return {Case::unableToStartSession, {}, {}}; }
    bool operator==(const ChunkedUploadFailureReason&) const = default;
};
std::string_view toString(ChunkedUploadFailureReason::Case reason);
void to_json(nlohmann::json& json, const ChunkedUploadFailureReason& reason);
void from_json(const nlohmann::json& json, ChunkedUploadFailureReason& reason);

enum class UploadValidationFailureReason {
    fileTooLarge,
    excludedExtension,
    throttledExtension,
    noContents,
    pathTooLong,
    nameTooLong,
    invalidFilename,
    invalidFileHeader,
    invalidParent,
    missingVersion,
};
std::string_view toString(UploadValidationFailureReason reason);
void to_json(nlohmann::json& json, UploadValidationFailureReason reason);
void from_json(const nlohmann::json& json, UploadValidationFailureReason& reason);

enum class SkipReason {
    unknown,
    insufficientPermissions,
    tooManyFiles,
    fileIsTooLarge,
    fileInUse,
    excluded,
    malwareDetected,
    unsupportedCharacters,
    noConnection,
    nameTooLong,
    pathTooLong,
    unableToDownload,
    noContents,
    googleDoc,
    outOfSpace,
    activeDatabase,
    serverTooBusy,
};
std::string_view toString(SkipReason reason);
std::optional<SkipReason> skipReasonFromString(std::string_view name);
void to_json(nlohmann::json& json, SkipReason reason);
void from_json(const nlohmann::json& json, SkipReason& reason);

// CommandHandlerError.unhandledCommand: "Unhandled command kind <kind>".
Error unhandledCommandError(const cqrs::Command& command);
// EventObserverError.unhandledEvent: "Unhandled event kind <kind>".
Error unhandledEventError(const cqrs::Event& event);

// The error's debug description when it has one, else its localized description.
std::string debugOrLocalizedDescription(const Error& error);

}  // namespace upload
