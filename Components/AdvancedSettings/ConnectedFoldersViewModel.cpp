#include "Components/AdvancedSettings/ConnectedFoldersViewModel.h"

#include <filesystem>

#include "Common/CloudPath/CloudPath.h"
#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/AdvancedSettings/ConnectedFolderPicker.h"
#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

namespace {
constexpr const char* kErrorDomain = "com.orvane.connected-folders";
}

ConnectedFoldersViewModel::ConnectedFoldersViewModel(std::shared_ptr<const Drive> drive, Collaborators collaborators)
    : m_drive(std::move(drive)), m_collaborators(std::move(collaborators))
{
}

bool ConnectedFoldersViewModel::isOnline(const Drive& drive) const
{
    const auto& monitor = m_collaborators.connectionMonitor;
    return !monitor || (monitor->hasInternetConnection() && monitor->hasConnectionForDriveId(drive.driveUUID));
}

void ConnectedFoldersViewModel::alert(const std::string& message)
{
    if (m_collaborators.alertCenter)
        m_collaborators.alertCenter->show({message, Alert::Kind::warning, Alert::kDefaultTimeout});
}

void ConnectedFoldersViewModel::refresh()
{
    if (m_collaborators.offlineFoldersManager)
        m_collaborators.offlineFoldersManager->refreshConnectedFolders(m_drive->driveUUID);
}

void ConnectedFoldersViewModel::openLocalFolder(const ConnectedFoldersEntry& entry)
{
    if (m_collaborators.fileSystemInteractor)
        m_collaborators.fileSystemInteractor->openLocalFolder(entry.connectedFolder().localPath());
}

void ConnectedFoldersViewModel::openCloudFolder(const ConnectedFoldersEntry& entry)
{
    if (!isOnline(entry.drive())) {
        alert(OfflineFoldersStrings::goOnlineToOpenFolder());
        return;
    }
    if (m_collaborators.fileSystemInteractor)
        m_collaborators.fileSystemInteractor->openCloudFolder(entry.connectedFolder().cloudPath(), entry.drive());
}

void ConnectedFoldersViewModel::disconnect(const ConnectedFoldersEntry& entry)
{
    if (!isOnline(entry.drive())) {
        alert(OfflineFoldersStrings::internetConnectionForConnectedFolderRequired());
        return;
    }
    if (m_collaborators.offlineFoldersManager)
        m_collaborators.offlineFoldersManager->disconnectFolder(entry.connectedFolder().localPath(), entry.connectedFolder().cloudPath(),
                                                                entry.drive(), ConnectedFoldersManaging::kSourceAdvancedView);
}

std::string ConnectedFoldersViewModel::cloudPathFor(const std::string& localPath, const Drive& drive, const std::string& folderInVolume)
{
    return CloudPath::join(CloudPath::join(drive.cloudStartPath.empty() ? "/" : drive.cloudStartPath, folderInVolume),
                           CloudPath::lastComponent(localPath));
}

void ConnectedFoldersViewModel::connectFolder(const std::string& localPath, const Drive& drive, const std::string& folderInVolume,
                                              std::function<void(const Status&)> completion)
{
    auto refuse = [&](int code, const std::string& message) {
        if (completion)
            completion(makeUnexpected(Error::make(kErrorDomain, code, message)));
    };
    if (!isOnline(drive)) {
        alert(OfflineFoldersStrings::internetConnectionForConnectedFolderRequired());
        refuse(1, OfflineFoldersStrings::internetConnectionForConnectedFolderRequired());
        return;
    }
    // The folder as it really is (no link, no ".."), and its name as one plain component of the cloud path.
    std::error_code error;
    auto canonical = std::filesystem::canonical(localPath, error);
    if (error || !std::filesystem::is_directory(canonical, error) || !CloudPath::isPlainComponent(canonical.filename().string())) {
        refuse(2, "The folder to connect is not a folder: " + localPath);
        return;
    }
    auto folder = canonical.string();
    if (!m_collaborators.offlineFoldersManager) {
        refuse(3, "Connected folders are not available");
        return;
    }
    m_collaborators.offlineFoldersManager->connectFolder(folder, cloudPathFor(folder, drive, folderInVolume), drive,
                                                         ConnectedFoldersManaging::kSourceAdvancedView, std::move(completion));
}

std::vector<ConnectedFolderMenuItem> ConnectedFoldersViewModel::menu() const
{
    const bool testing = m_collaborators.uiTestsMode;
    using Action = ConnectedFolderMenuItem::Action;
    return {{Action::openLocalFolder, AdvancedStrings::openLocalFolder(), testing ? "1" : "", false},
            {Action::openCloudFolder, AdvancedStrings::openCloudFolder(), testing ? "2" : "", false},
            {Action::separator, "", "", false},
            {Action::disconnect, AdvancedStrings::disconnect(), testing ? "3" : "", true}};
}

std::string ConnectedFoldersViewModel::tooltip(const ConnectedFoldersEntry& entry) const
{
    return AdvancedStrings::connectionBetween(entry.connectedFolder().localPath(), entry.connectedFolder().cloudPath());
}
