/*
 * Opens a path with the desktop's handler on the main queue and reports the outcome there.
 */
#include "UI/Login/DesktopFileSystemInteractor.h"

#include <QDesktopServices>
#include <QUrl>

#include "Platform/Dispatch/DispatchQueue.h"

void DesktopFileSystemInteractor::openFile(const std::string& path, std::function<void(bool opened)> completion)
{
    // The path is copied because the task may outlive the caller's string.
    DispatchQueue::main()->async([path, completion = std::move(completion)] {
        bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        if (completion)
            completion(opened);
    });
}
