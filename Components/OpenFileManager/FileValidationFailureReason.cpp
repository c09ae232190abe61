/*
 * Converts a validation failure to an Error and back, so that it can travel through code that
 * knows only errors. The way out picks a numeric code and puts the case's fields into the user
 * info; the way back checks the domain, switches on the code and rebuilds the case from the same
 * keys. Codes and keys are therefore a contract between the two directions and must change
 * together. The description is derived text that is written into the error but not read back.
 */
#include "Components/OpenFileManager/FileValidationFailureReason.h"

namespace {

// Codes of the cases, in the table's order.
enum Code : int {
    unsupportedDefaultApplication = 0,
    noCloudConnection = 1,
    fileLocked = 2,
    fileTooBig = 3,
    unsupportedFileLocation = 4,
    collaborationDisabled = 5,
    noIntegrations = 6,
    lackOfDefaultApplication = 7,
    // The last five codes, 4 to 8, stand for the Plain cases and are computed by offset, so they
    // must stay consecutive and in the order of Plain's enumerators.
    ongoingActivityPresent = 8,
};

// Joins several lambdas into one visitor by inheriting their call operators. A variant alternative
// that no lambda accepts then fails to compile instead of being missed at run time.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// A missing text is stored as null, so the key is present either way; textOf reads null back as
// none because it is not a string.
nlohmann::json optionalText(const std::optional<std::string>& text) { return text ? nlohmann::json(*text) : nlohmann::json(); }

std::optional<std::string> textOf(const nlohmann::json& info, const char* key)
{
    // The order of the tests matters: indexing a const JSON object with a key it lacks is
    // undefined, so contains must come before the lookup.
    if (!info.is_object() || !info.contains(key) || !info[key].is_string())
        return std::nullopt;
    return info[key].get<std::string>();
}

}  // namespace

std::string FileValidationFailureReason::description() const
{
    // std::visit needs the same return type from each lambda, hence the explicit std::string where
    // a bare literal would give a char pointer.
    return std::visit(Overloaded{
                          [](const UnsupportedDefaultApplication& reason) { return "Unsupported default application - " + reason.application; },
                          [](const NoCloudConnection&) { return std::string("There is no cloud connection to co-edit file"); },
                          [](const FileLocked& reason) {
                              return "File is locked - " + reason.lockOwner.firstName + " " + reason.lockOwner.lastName;
                          },
                          [](const FileTooBig& reason) { return "File is too big - limit: " + std::to_string(reason.size); },
                          [](Plain plain) -> std::string {
                              switch (plain) {
                              case Plain::unsupportedFileLocation: return "Unsupported file location";
                              case Plain::collaborationDisabled: return "Collaboration is disabled";
                              case Plain::noIntegrations: return "There are no integrations";
                              case Plain::lackOfDefaultApplication: return "There is no default application on the cloud";
                              case Plain::ongoingActivityPresent: return "Detected ongoing activity";
                              }
                              // Reached only by a value outside the named enumerators; it gives an
                              // empty text.
                              return {};
                          },
                      },
                      value);
}

Error FileValidationFailureReason::error() const
{
    nlohmann::json info = nlohmann::json::object();
    // The visit does two jobs: it returns the code and, through the captured reference, fills info
    // with the fields of the active case.
    int code = std::visit(Overloaded{
                              [&](const UnsupportedDefaultApplication& reason) {
                                  info["application"] = reason.application;
                                  return int(unsupportedDefaultApplication);
                              },
                              [&](const NoCloudConnection& reason) {
                                  info["path"] = reason.path;
                                  return int(noCloudConnection);
                              },
                              [&](const FileLocked& reason) {
                                  info["fileName"] = reason.fileName;
                                  // An owner that cannot be encoded is stored as null, so building
                                  // the error still succeeds.
                                  info["lockOwner"] = reason.lockOwner.encode().value_or(nlohmann::json());
                                  return int(fileLocked);
                              },
                              [&](const FileTooBig& reason) {
                                  info["collaborationProviderName"] = optionalText(reason.collaborationProviderName);
                                  info["localPath"] = reason.localPath;
                                  info["lockOwner"] = reason.lockOwner ? reason.lockOwner->encode().value_or(nlohmann::json()) : nlohmann::json();
                                  info["userId"] = optionalText(reason.userId);
                                  info["size"] = reason.size;
                                  return int(fileTooBig);
                              },
                              [](Plain plain) { return int(unsupportedFileLocation) + int(plain); },
                          },
                          value);
    // Set after the visit, next to the case's own keys.
    info[Error::kLocalizedDescriptionKey] = description();
    return Error::make(kErrorDomain, code, description(), std::move(info));
}

std::optional<FileValidationFailureReason> FileValidationFailureReason::from(const Error& error)
{
    // Codes have a meaning only within this domain; the same number from another domain is another
    // failure.
    if (error.domain != kErrorDomain)
        return std::nullopt;
    const auto& info = error.userInfo;
    switch (error.code) {
    case unsupportedDefaultApplication:
        if (auto application = textOf(info, "application"))
            return FileValidationFailureReason{UnsupportedDefaultApplication{*application}};
        return std::nullopt;
    case noCloudConnection:
        if (auto path = textOf(info, "path"))
            return FileValidationFailureReason{NoCloudConnection{*path}};
        return std::nullopt;
    case fileLocked: {
        auto fileName = textOf(info, "fileName");
        // The incoming error merely fills the failed state when the key is absent. It is not
        // passed on, since the test below turns a failed owner into none.
        auto owner = info.is_object() && info.contains("lockOwner") ? OVFileLockOwner::decodeFrom(info["lockOwner"])
                                                                    : Expected<OVFileLockOwner>(makeUnexpected(error));
        if (!fileName || !owner)
            return std::nullopt;
        return FileValidationFailureReason{FileLocked{*fileName, *owner}};
    }
    case fileTooBig: {
        auto localPath = textOf(info, "localPath");
        // The path and an integer size are required. Once textOf has found the path, info is known
        // to be an object, so the lookups after it can use keys directly.
        if (!localPath || !info.contains("size") || !info["size"].is_number_integer())
            return std::nullopt;
        FileTooBig reason{textOf(info, "collaborationProviderName"), *localPath, std::nullopt, textOf(info, "userId"),
                          info["size"].get<std::int64_t>()};
        // Unlike in the fileLocked case, the owner is optional here: a null or undecodable one
        // leaves the field empty and the rest of the reason is kept.
        if (info.contains("lockOwner") && info["lockOwner"].is_object())
            if (auto owner = OVFileLockOwner::decodeFrom(info["lockOwner"]))
                reason.lockOwner = *owner;
        return FileValidationFailureReason{reason};
    }
    default:
        // The range test keeps the cast within Plain's values: code 8 gives 8 - 4 = 4, the last
        // one, while 9 or a negative code gives none.
        if (error.code >= unsupportedFileLocation && error.code <= ongoingActivityPresent)
            return FileValidationFailureReason{Plain(error.code - unsupportedFileLocation)};
        return std::nullopt;
    }
}
