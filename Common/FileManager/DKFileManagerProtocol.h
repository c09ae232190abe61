// The file operations every service reaches through one replaceable interface, so that tests and the
// file-system daemon can put their own behind it. `DKFileManager` is the real one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Common/FileManager/FileAttributes.h"
#include "Platform/Error.h"

// Options of the move with options; values are bits.
enum class DKFileManagerMoveOptions : unsigned {
    none = 0,
    swap = 1,       // exchange the two existing items atomically
    exclusive = 2,  // fail with EEXIST when the destination exists
};

// Implementations are stateless or thread-safe: every method may be called from any thread. Paths are
// absolute local paths. Errors are POSIX errors (domain "NSPOSIXErrorDomain", code = errno) unless said
// otherwise.
class DKFileManagerProtocol {
public:
    virtual ~DKFileManagerProtocol() = default;

    // Creates the folder (and missing intermediate folders when asked); `attributes` that are present are
    // applied to the new folder. An existing folder is success when intermediates were asked for.
    [[nodiscard]] virtual Status createDirectoryAtPath(const std::filesystem::path& path,
                                                       bool withIntermediateDirectories,
                                                       const std::optional<FileAttributes>& attributes) = 0;
    // Prepares the parent folder, then writes the contents (none: empty) atomically, replacing an existing
    // file. Answers whether the file was written.
    [[nodiscard]] virtual bool createFileAtPath(const std::filesystem::path& path,
                                                const std::optional<std::string>& contents,
                                                const std::optional<FileAttributes>& attributes) = 0;
    [[nodiscard]] virtual Status createSymbolicLinkAtPath(const std::filesystem::path& path,
                                                          const std::filesystem::path& destinationPath) = 0;
    // Copies a file, a link or a folder with its contents; fails with EEXIST when the destination exists.
    [[nodiscard]] virtual Status copyItemAtPath(const std::filesystem::path& source,
                                                const std::filesystem::path& destination) = 0;
    // Prepares the destination's parent folder, then rename(2).
    [[nodiscard]] virtual Status moveItemAtPath(const std::filesystem::path& source,
                                                const std::filesystem::path& destination) = 0;
    // As above; `swap` exchanges the two items, else `exclusive` refuses an existing destination.
    [[nodiscard]] virtual Status moveItemAtPath(const std::filesystem::path& source,
                                                const std::filesystem::path& destination,
                                                DKFileManagerMoveOptions options) = 0;
    // Removes a file, a link (not what it points at) or a folder with its contents. ENOENT when nothing
    // is there.
    [[nodiscard]] virtual Status removeItemAtPath(const std::filesystem::path& path) = 0;
    // rmdir(2); when that fails (not empty, not a folder), the recursive removal and its result.
    [[nodiscard]] virtual Status removeDirectoryAtPath(const std::filesystem::path& path) = 0;
    // Applies the present fields among permissions, modification date, owner and group.
    [[nodiscard]] virtual Status setAttributes(const FileAttributes& attributes,
                                               const std::filesystem::path& path) = 0;
    [[nodiscard]] virtual Expected<FileSystemAttributes> attributesOfFileSystemForPath(
        const std::filesystem::path& path) = 0;
    // The attributes of the item itself (a link is not followed).
    [[nodiscard]] virtual Expected<FileAttributes> attributesOfItemAtPath(const std::filesystem::path& path) = 0;
    // The bytes of the named extended attribute of the item itself (a link is not followed). `position`
    // is accepted for the interface's sake; Linux has no positioned attribute reads, so it must be 0.
    [[nodiscard]] virtual Expected<std::string> valueOfExtendedAttribute(const std::string& name,
                                                                         const std::filesystem::path& path,
                                                                         std::uint32_t position) = 0;
    // The names in the folder (no "." or ".."), each in precomposed form (NFC), in the listing's order.
    [[nodiscard]] virtual Expected<std::vector<std::string>> contentsOfDirectoryAtPath(
        const std::filesystem::path& path) = 0;
    // Whether something exists (links followed); `isDirectory`, when given, tells whether it is a folder.
    [[nodiscard]] virtual bool fileExistsAtPath(const std::filesystem::path& path, bool* isDirectory = nullptr) = 0;
    // The link's destination, precomposed (NFC).
    [[nodiscard]] virtual Expected<std::string> destinationOfSymbolicLinkAtPath(const std::filesystem::path& path) = 0;
    [[nodiscard]] virtual bool isWritableFileAtPath(const std::filesystem::path& path) = 0;
};
