// Finds the drive volumes that are mounted now: FUSE mounts of the branded file system ("fuse.orvanefs"),
// under this installation's mount root, read from the kernel's mount table.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "App/System/OVMountedDriveListFetcher.h"

// Stateless apart from its construction values. Thread-safe: all methods.
class OVMountHelper : public OVMountedDriveListFetcher {
public:
    static constexpr const char* kVolumeKind = "orvanefs";
    static constexpr const char* kFileSystemType = "fuse.orvanefs";

    // mountRoot: only volumes below it are this installation's (another user's or another installation's
    // volumes are never touched). mountTable: the table to read (tests give their own).
    explicit OVMountHelper(std::filesystem::path mountRoot,
                           std::filesystem::path mountTable = "/proc/self/mountinfo");

    // The folder drives are mounted in: $HOME/Orvane.
    static std::filesystem::path defaultMountRoot();

    std::vector<std::string> mountedDrives() override;
    // Whether one line of a mountinfo table is a drive volume below the mount root; gives its mount point.
    bool isOrvaneDriveVolume(std::string_view mountInfoLine, std::string& mountPoint) const;

private:
    // Set once in the constructor.
    const std::filesystem::path m_mountRoot;
    const std::filesystem::path m_mountTable;
};
