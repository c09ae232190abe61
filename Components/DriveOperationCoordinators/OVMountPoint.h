// The folder under which drives are mounted (a setting; ~/Orvane by default) and a drive's mount point
// in it: the folder joined with the drive's label, which must be one plain path component.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Error.h"

// Immutable after construction; thread-safe.
class OVMountPoint {
public:
    static constexpr const char* kDefaultFolderName = "Orvane";

    // mountDirectory none: $HOME/Orvane.
    explicit OVMountPoint(std::optional<std::filesystem::path> mountDirectory = std::nullopt);

    const std::filesystem::path& mountDirectory() const { return m_mountDirectory; }
    // The mount point of a label; an error for a label that is not one plain component.
    Expected<std::filesystem::path> mountPointForLabel(const std::string& label) const;
    // Creates the mount directory and the drive's folder in it, both mode 0700; refuses a mount point that
    // resolves outside the mount directory (a symbolic link placed there).
    Status prepareMountPoint(const std::filesystem::path& mountPoint) const;

private:
    // Set once in the constructor.
    const std::filesystem::path m_mountDirectory;
};
