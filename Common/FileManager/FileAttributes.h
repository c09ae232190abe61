// The attributes of one item and of a file system, as the file manager reads and sets them. In JSON they
// keep the platform's dictionary keys ("NSFileType", "NSFileSize", ...); dates are seconds since 1970.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Values of `FileAttributes::type`.
inline constexpr const char* kFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* kFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* kFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* kFileTypeCharacterSpecial = "NSFileTypeCharacterSpecial";
inline constexpr const char* kFileTypeBlockSpecial = "NSFileTypeBlockSpecial";
inline constexpr const char* kFileTypeSocket = "NSFileTypeSocket";
inline constexpr const char* kFileTypeUnknown = "NSFileTypeUnknown";

// Attributes of one item. Reading fills every field it can; setting applies the fields that are present
// (permissions, modification date, owner and group); the others are read-only here.
struct FileAttributes {
    std::optional<std::string> type;                // "NSFileType"
    std::optional<std::uint64_t> size;              // "NSFileSize", bytes
    std::optional<std::uint32_t> posixPermissions;  // "NSFilePosixPermissions", e.g. 0600
    std::optional<std::chrono::system_clock::time_point> modificationDate;  // "NSFileModificationDate"
    std::optional<std::chrono::system_clock::time_point> creationDate;      // "NSFileCreationDate"
    std::optional<std::uint32_t> ownerAccountID;       // "NSFileOwnerAccountID"
    std::optional<std::uint32_t> groupOwnerAccountID;  // "NSFileGroupOwnerAccountID"
    std::optional<std::uint64_t> referenceCount;       // "NSFileReferenceCount"
    std::optional<std::uint64_t> systemNumber;         // "NSFileSystemNumber", the device
    std::optional<std::uint64_t> systemFileNumber;     // "NSFileSystemFileNumber", the inode

    bool operator==(const FileAttributes&) const = default;
};

// Attributes of the file system that holds a path.
struct FileSystemAttributes {
    std::uint64_t systemSize = 0;       // "NSFileSystemSize", bytes
    std::uint64_t systemFreeSize = 0;   // "NSFileSystemFreeSize", bytes available to this user
    std::uint64_t systemNodes = 0;      // "NSFileSystemNodes"
    std::uint64_t systemFreeNodes = 0;  // "NSFileSystemFreeNodes"
    std::uint64_t systemNumber = 0;     // "NSFileSystemNumber"

    bool operator==(const FileSystemAttributes&) const = default;
};

void to_json(nlohmann::json& json, const FileAttributes& attributes);
void from_json(const nlohmann::json& json, FileAttributes& attributes);
void to_json(nlohmann::json& json, const FileSystemAttributes& attributes);
void from_json(const nlohmann::json& json, FileSystemAttributes& attributes);
