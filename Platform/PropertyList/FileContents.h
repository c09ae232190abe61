// Whole-file reads (also from an open descriptor) and whole-file writes for the property-list, keyed-archive
// and user-defaults layers. The atomic write is Platform/FileSystem's writeFileAtomically: a temporary file
// beside the target, flushed, then renamed over it, so a reader sees the old or the new contents.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Platform/Error.h"

// Thread-safe: all functions (stateless).
class FileContents {
public:
    static constexpr const char* kErrorDomain = "com.orvane.platform.file";
    // Largest file read whole (the property-list parser takes 32-bit lengths).
    static constexpr std::uintmax_t kMaxReadBytes = 512u * 1024u * 1024u;

    // The file's bytes. Errors carry the errno as code.
    [[nodiscard]] static Expected<std::string> read(const std::filesystem::path& path);
    // The bytes of an open file, read from its start; `path` only names it in errors.
    [[nodiscard]] static Expected<std::string> readDescriptor(int fd, const std::filesystem::path& path);
    // Writes the bytes to a temporary file in the target's folder (created with `permissions`), flushes
    // it and renames it over `path`. The folder must exist. On failure the target is unchanged and the
    // temporary file is gone.
    [[nodiscard]] static Status write(const std::filesystem::path& path, std::string_view bytes,
                                      std::filesystem::perms permissions = std::filesystem::perms::owner_read |
                                                                           std::filesystem::perms::owner_write);
    // Replaces the file's contents in place (open, truncate, write); not atomic. Creates the file with
    // `permissions` when it does not exist.
    [[nodiscard]] static Status writeInPlace(const std::filesystem::path& path, std::string_view bytes,
                                             std::filesystem::perms permissions = std::filesystem::perms::owner_read |
                                                                                  std::filesystem::perms::owner_write);
    // An error of kErrorDomain for the errno value, naming the path and the operation.
    static Error posixError(int errorNumber, std::string_view operation, const std::filesystem::path& path);
};
