// The drives and offline-folders pages' way to the file manager: a drive opens at its mount point, a
// folder of a drive at the same path below the mount point, each through the desktop's opener, off the
// main queue.
#pragma once

#include <memory>

#include "Components/DrivesSettings/DriveFolderOpening.h"
#include "Components/Search/MountedSearchFileSystemInteractor.h"

// Thread-safe: all methods; completions reach the main queue.
class AppDriveFolderOpener final : public DriveFolderOpening {
public:
    // mount: none opens through "xdg-open".
    explicit AppDriveFolderOpener(std::shared_ptr<MountedSearchFileSystemInteractor> mount = nullptr);
    void openDrive(const Drive& drive, Completion completion) override;
    void showInFinder(const std::string& cloudPath, const Drive& drive, Completion completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<MountedSearchFileSystemInteractor> m_mount;
};
