// The recents row actions' file system: a drive's cloud path is a file of its mounted volume (the mount
// point followed by the path below the drive's start folder); existence is asked of the mount, a file is
// opened and a folder shown with the desktop's opener. Every call may wait for the mount or the opener.
#pragma once

#include <filesystem>
#include <optional>

#include "Components/Recents/RecentsActions.h"

// Thread-safe: all methods (stateless). Called off the main queue.
class MountRecentsFileSystemInteractor final : public RecentsFileSystemInteractor {
public:
    bool fileExists(const std::string& path, const Drive& drive) override;
    bool openFile(const std::string& path, const Drive& drive) override;
    // Opens the folder that holds the item.
    bool showInFileManager(const std::string& path, const Drive& drive) override;

    // The item's place in the mounted volume; none when the drive has no mount point or the path would
    // leave the volume ("..").
    static std::optional<std::filesystem::path> localPath(const std::string& path, const Drive& drive);
};
