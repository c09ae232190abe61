#include "App/Settings/AppDriveFolderOpener.h"

AppDriveFolderOpener::AppDriveFolderOpener(std::shared_ptr<MountedSearchFileSystemInteractor> mount)
    : m_mount(mount ? std::move(mount) : std::make_shared<MountedSearchFileSystemInteractor>())
{
}

void AppDriveFolderOpener::openDrive(const Drive& drive, Completion completion)
{
    // The drive's start path is its mount point's root.
    m_mount->openFile(drive.cloudStartPath.empty() ? "/" : drive.cloudStartPath, drive,
                      [completion = std::move(completion)](bool opened) {
                          if (completion)
                              completion(opened);
                      });
}

void AppDriveFolderOpener::showInFinder(const std::string& cloudPath, const Drive& drive, Completion completion)
{
    // A folder opens in the file manager; a path outside the drive's start path opens nothing.
    m_mount->openFile(cloudPath, drive, [completion = std::move(completion)](bool opened) {
        if (completion)
            completion(opened);
    });
}
