// The bytes a folder occupies on disk: of a local folder, and of a subscribed path's local copy in the
// drive's sync folder ".Sync/<drive id>" of the application-support folder (measured where it is: no folder
// is moved or renamed for it).
#pragma once

#include <cstdint>
#include <string>

#include "Common/Models/SubscribedPath.h"

// Stateless after construction; thread-safe. Walks the whole tree on the caller's thread.
class DKFolderSizeProvider {
public:
    // supportFolder: the application-support folder.
    explicit DKFolderSizeProvider(std::string supportFolder);

    // The sizes of every file below path (hidden ones included, symbolic links not followed); 0 for a
    // missing path.
    std::uint64_t sizeForPath(const std::string& path) const;
    // The local copy's size; 0 when the drive id or the path would leave the sync folder.
    std::uint64_t sizeForSubscribedPath(const SubscribedPath& path, const std::string& driveId) const;
    // <support>/.Sync/<drive id>; empty for an id that is not one plain name.
    std::string syncFolderForDriveID(const std::string& driveId) const;

private:
    // Set once in the constructor.
    const std::string m_supportFolder;
};
