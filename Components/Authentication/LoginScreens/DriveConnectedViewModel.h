// The drive-connected screen's state: the new drive's user, domain and mount point; opening the folder
// closes the window whatever the file manager answers.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/LoginFileSystemInteractor.h"
#include "Components/Authentication/LoginScreens/LoginFormViewModel.h"

// Implemented by the login window's renderer. Queue: main.
class DriveConnectedFlowDelegate {
public:
    virtual ~DriveConnectedFlowDelegate() = default;
    virtual void closeLogin() = 0;
    virtual void addAnotherDrive() = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class DriveConnectedViewModel final : public std::enable_shared_from_this<DriveConnectedViewModel> {
public:
    // Moves a callback to the main queue.
    using MainQueue = std::function<void(std::function<void()>)>;

    DriveConnectedViewModel(std::optional<Username> username, std::string domainName, std::string mountPoint,
                            std::shared_ptr<LoginFileSystemInteractor> fileSystemInteractor,
                            std::weak_ptr<DriveConnectedFlowDelegate> flowDelegate, MainQueue mainQueue);

    void openMountPoint();
    void addAnotherDrive();

    std::string usernameText() const { return LoginFormViewModel::usernameText(m_username); }
    const std::string& domainName() const { return m_domainName; }
    const std::string& mountPoint() const { return m_mountPoint; }

private:
    const std::optional<Username> m_username;
    const std::string m_domainName;
    const std::string m_mountPoint;
    const std::shared_ptr<LoginFileSystemInteractor> m_fileSystemInteractor;
    std::weak_ptr<DriveConnectedFlowDelegate> m_flowDelegate;
    const MainQueue m_mainQueue;
};
