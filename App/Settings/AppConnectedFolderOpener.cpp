/*
 * Sends each open request on without waiting for it and gives the caller no result: a failure of
 * either kind ends as an error in the log.
 */
#include "App/Settings/AppConnectedFolderOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include "Common/Logger/Logger.h"
#include "Components/Search/MountedSearchFileSystemInteractor.h"
#include "Platform/Dispatch/DispatchQueue.h"

AppConnectedFolderOpener::AppConnectedFolderOpener() : m_mount(std::make_shared<MountedSearchFileSystemInteractor>()) {}

void AppConnectedFolderOpener::openLocalFolder(const std::string& localPath)
{
    // The desktop's services belong to the main queue.
    DispatchQueue::main()->async([localPath] {
        // The lambda owns a copy of the path, as it may run after the caller's string is gone.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(localPath))))
            Logger::sharedLogger()->error("Local folder could not be opened", {{"localPath", localPath}});
    });
}

void AppConnectedFolderOpener::openCloudFolder(const std::string& cloudPath, const Drive& drive)
{
    m_mount->openFile(cloudPath, drive, [cloudPath](bool opened) {
        if (!opened)
            Logger::sharedLogger()->error("Cloud folder could not be opened", {{"cloudPath", cloudPath}});
    });
}
