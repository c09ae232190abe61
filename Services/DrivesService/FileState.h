// A file that an application opened on a mounted drive, as the drive's daemon reports it with
// "drives_file_opened" and "drives_file_closed", and the file system it was opened through.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// 0: the cloud file system; 1: the desktop-sync file system.
enum class VFSType : int { online = 0, offline = 1 };
// None for any other value.
std::optional<VFSType> vfsTypeFromValue(std::int64_t value);

// Not synchronized: the drives service changes opensCount under its opened-files lock. Two file states
// are the same file when their paths are equal without regard to case (key()).
struct FileState {
    std::int64_t opensCount = 0;
    std::string path;
    std::string appName;
    VFSType vfsType = VFSType::online;

    static std::shared_ptr<FileState> fileWithPath(std::string path, std::string appName, VFSType vfsType);
    // The lower-cased path: equal keys are equal file states.
    std::string key() const;
    bool isEqualToFile(const FileState& other) const { return key() == other.key(); }
    void didOpen() { ++opensCount; }
    void didClose() { --opensCount; }
};
