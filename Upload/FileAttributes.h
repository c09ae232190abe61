// The engine's snapshot of a prepared file: modification date, size and file type, read once when the
// upload is prepared and carried by every later command, event and row of that upload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Error.h"
#include "Upload/UploadJson.h"

namespace upload {

class OVUploadFileManagerProtocol;

// The file-type text of a regular file, the default type.
inline constexpr const char* kFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* kFileTypeDirectory = "NSFileTypeDirectory";

// What the host's file manager answers for one item; every entry may be missing.
struct FileItemAttributes {
    std::optional<std::string> fileType;
    std::optional<std::uint64_t> fileSize;
    std::optional<Date> modificationDate;
    std::optional<Date> creationDate;
};

// Value type.
struct FileAttributes {
    Date modifiedDate{};
    std::int64_t fileSize = 0;
    std::string fileType = kFileTypeRegular;

    // Defaults for missing entries: now, size 0, regular file.
    static FileAttributes fromDictionary(const FileItemAttributes& dictionary);
    bool operator==(const FileAttributes&) const = default;
};

// Reads the attributes of the item at the path through the host's file manager; its error is returned
// unchanged.
Expected<FileAttributes> fileAttributes(const std::string& path, OVUploadFileManagerProtocol& fileManager);

// Which file a path names on the local disk (its device and inode): a file renamed away, or another file
// given its name, is told apart from the one that was there.
struct LocalFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const LocalFileIdentity&) const = default;
};

// The identity of the file at the path, none when nothing is there.
std::optional<LocalFileIdentity> localFileIdentity(const std::string& path);

UPLOAD_JSON_FIELDS(FileAttributes, modifiedDate, fileSize, fileType)

}  // namespace upload
