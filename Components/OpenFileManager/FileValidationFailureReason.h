// Why a co-editing check of the open-file pipeline stopped the chain. It travels as the steps' Error
// (domain kErrorDomain, the case as code, its data in the user info) and is read back with from().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Components/Locking/FileLockOwnerBridge.h"
#include "Platform/Error.h"

// Value type.
struct FileValidationFailureReason {
    static constexpr const char* kErrorDomain = "com.orvane.openFile.FileValidationFailureReason";

    struct UnsupportedDefaultApplication {
        std::string application;  // the default application's desktop ID, or its entry's path without one
        bool operator==(const UnsupportedDefaultApplication&) const = default;
    };
    struct NoCloudConnection {
        std::string path;  // the local path
        bool operator==(const NoCloudConnection&) const = default;
    };
    struct FileLocked {
        std::string fileName;  // last component of the cloud path
        OVFileLockOwner lockOwner;
        bool operator==(const FileLocked&) const = default;
    };
    struct FileTooBig {
        std::optional<std::string> collaborationProviderName;
        std::string localPath;
        std::optional<OVFileLockOwner> lockOwner;
        std::optional<std::string> userId;
        std::int64_t size = 0;  // the limit in bytes
        bool operator==(const FileTooBig&) const = default;
    };
    enum class Plain { unsupportedFileLocation, collaborationDisabled, noIntegrations, lackOfDefaultApplication, ongoingActivityPresent };

    using Case = std::variant<UnsupportedDefaultApplication, NoCloudConnection, FileLocked, FileTooBig, Plain>;
    Case value;

    bool operator==(const FileValidationFailureReason&) const = default;

    // The description text ("Unsupported file location", "File is too big - limit: 104857600", ...).
    std::string description() const;
    // The error a step fails with: kErrorDomain, a code per case, the description as message.
    Error error() const;
    // The reason an error carries; none for an error of another domain or an undecodable one.
    static std::optional<FileValidationFailureReason> from(const Error& error);
};
