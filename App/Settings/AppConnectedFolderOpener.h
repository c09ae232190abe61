// A connected folder's two sides in the file manager: the local folder through the desktop's opener, the
// cloud folder at its place below the drive's mount point.
#pragma once

#include <memory>

#include "Components/AdvancedSettings/ConnectedFolderOpening.h"

class MountedSearchFileSystemInteractor;

// Thread-safe: all methods (the desktop's opener runs off the caller's queue).
class AppConnectedFolderOpener final : public ConnectedFolderOpening {
public:
    AppConnectedFolderOpener();
    void openLocalFolder(const std::string& localPath) override;
    void openCloudFolder(const std::string& cloudPath, const Drive& drive) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<MountedSearchFileSystemInteractor> m_mount;
};
