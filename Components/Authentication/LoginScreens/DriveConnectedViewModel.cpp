/*
 * Opens the new drive's folder through the file system interactor and then has the delegate close
 * the login window. The interactor may answer on any thread, so the closing step goes through the
 * main queue handler when there is one.
 */
#include "Components/Authentication/LoginScreens/DriveConnectedViewModel.h"

DriveConnectedViewModel::DriveConnectedViewModel(std::optional<Username> username, std::string domainName,
                                                 std::string mountPoint,
                                                 std::shared_ptr<LoginFileSystemInteractor> fileSystemInteractor,
                                                 std::weak_ptr<DriveConnectedFlowDelegate> flowDelegate, MainQueue mainQueue)
    : m_username(std::move(username)), m_domainName(std::move(domainName)), m_mountPoint(std::move(mountPoint)),
      m_fileSystemInteractor(std::move(fileSystemInteractor)), m_flowDelegate(std::move(flowDelegate)),
      m_mainQueue(std::move(mainQueue))
{
}

void DriveConnectedViewModel::openMountPoint()
{
    std::weak_ptr<DriveConnectedViewModel> weak = weak_from_this();
    // The completion can outlive the page, so it holds the view model weakly; once that is gone,
    // nothing is closed.
    auto close = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto delegate = self->m_flowDelegate.lock())
            delegate->closeLogin();
    };
    if (!m_fileSystemInteractor)
        return close();
    // The handler is copied into the callback, which therefore never reads a member off the main
    // queue.
    m_fileSystemInteractor->openFile(m_mountPoint, [close, mainQueue = m_mainQueue](bool) {
        if (mainQueue)
            mainQueue(close);
        else
            close();
    });
}

void DriveConnectedViewModel::addAnotherDrive()
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->addAnotherDrive();
}
