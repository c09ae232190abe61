// An open file descriptor with the two operations the daemon's read paths share: opening by mode and a
// positional read that never moves the descriptor's offset, so several request threads read one open at
// different offsets at once. Descriptors live per open, never per item.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Error.h"

// Thread-safe: all methods (the descriptor is set once; reads carry their own offset).
class FileHandle {
public:
    enum class Ownership { closesOnDestruction, borrowsDescriptor };

    // Takes the descriptor; `borrowsDescriptor` leaves it open when the handle goes away.
    explicit FileHandle(int fileDescriptor, Ownership ownership = Ownership::closesOnDestruction);
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Mode 0 opens for reading, 1 for writing, anything else for reading and writing; none when the file
    // cannot be opened (errno tells why).
    static std::unique_ptr<FileHandle> fileHandleForMode(int mode, const std::filesystem::path& path);

    // `length` bytes at `offset` into the caller's buffer, fewer only at the end (readAllAt); 0 at the
    // end, -1 with errno set. Allocates nothing.
    ssize_t atomicReadDataOfLength(std::size_t length, off_t offset, char* buffer) const;
    int fileDescriptor() const { return m_fileDescriptor; }

private:
    // Set once in the constructor.
    int m_fileDescriptor;
    Ownership m_ownership;
};

// The error raised when a handle on a file cannot be opened.
struct FileHandleError {
    static constexpr const char* kDomain = "FileHandle.FileHandleError";
    enum class Code { unableToOpenHandle = 0 };
    // Localized description "Unable to open handle for path " followed by the path.
    static Error unableToOpenHandle(const std::string& path);
};
