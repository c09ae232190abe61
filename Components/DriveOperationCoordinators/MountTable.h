// What is mounted where, read from /proc/self/mountinfo: the check made before a forced unmount and
// before anything under a mount directory is removed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct MountEntry {
    std::string mountPoint;      // unescaped
    std::string fileSystemType;  // e.g. "fuse.OrvaneDriveFS", "fuse", "ext4"
};

// Stateless; thread-safe.
class MountTable {
public:
    // mountinfo: the table's path (tests give a fixture); none: /proc/self/mountinfo.
    explicit MountTable(std::optional<std::filesystem::path> mountinfo = std::nullopt);

    std::vector<MountEntry> entries() const;
    // Anything mounted exactly at the path.
    bool isMountPoint(const std::filesystem::path& path) const;
    // A FUSE file system mounted exactly at the path.
    bool isFuseMountAt(const std::filesystem::path& path) const;
    // Anything mounted at the path or below it.
    bool hasMountAtOrBelow(const std::filesystem::path& path) const;
    // Turns the table's octal escapes ("\040" for a space) back into bytes.
    static std::string unescape(const std::string& field);

private:
    // Set once in the constructor.
    const std::filesystem::path m_mountinfo;
};
