#include "Components/DrivesSettings/ManageOfflineFoldersViewModel.h"

#include <algorithm>
#include <map>

#include "Components/DrivesSettings/OfflineFoldersStrings.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"

ManageOfflineFoldersViewModel::ManageOfflineFoldersViewModel(Collaborators collaborators)
    : m_collaborators(std::move(collaborators))
{
}

bool ManageOfflineFoldersViewModel::isOnline(const Drive& drive) const
{
    const auto& monitor = m_collaborators.connectionMonitor;
    return !monitor || (monitor->hasInternetConnection() && monitor->hasConnectionForDriveId(drive.driveID()));
}

void ManageOfflineFoldersViewModel::showGoOnlineAlert()
{
    if (m_collaborators.alertCenter)
        m_collaborators.alertCenter->show({OfflineFoldersStrings::internetConnectionRequired(), Alert::Kind::error, Alert::kDefaultTimeout});
}

void ManageOfflineFoldersViewModel::showInFinder(const OfflineFoldersEntry& entry)
{
    if (m_collaborators.fileSystemInteractor)
        m_collaborators.fileSystemInteractor->showInFinder(entry.subscribedPath().path(), entry.drive(), nullptr);
    if (m_collaborators.didShowInFinder)
        m_collaborators.didShowInFinder();
}

void ManageOfflineFoldersViewModel::removeFolder(const OfflineFoldersEntry& entry)
{
    if (!isOnline(entry.drive())) {
        showGoOnlineAlert();
        return;
    }
    if (m_collaborators.offlineFoldersManager)
        m_collaborators.offlineFoldersManager->unsubscribe({entry.subscribedPath().path()}, entry.drive());
}

void ManageOfflineFoldersViewModel::removeSelectedFolders()
{
    const auto& monitor = m_collaborators.connectionMonitor;
    if (monitor && !monitor->hasInternetConnection()) {
        showGoOnlineAlert();
        return;
    }
    struct Group {
        std::shared_ptr<const Drive> drive;
        std::vector<std::string> paths;
    };
    std::map<std::string, Group> groups;
    for (const auto& entry : m_selected) {
        auto& group = groups[entry.drive().driveID()];
        group.drive = entry.sharedDrive();
        group.paths.push_back(entry.subscribedPath().path());
    }
    bool dropped = false;
    for (auto& [driveID, group] : groups) {
        if (!isOnline(*group.drive)) {
            dropped = true;
            continue;
        }
        std::sort(group.paths.begin(), group.paths.end());
        if (m_collaborators.offlineFoldersManager)
            m_collaborators.offlineFoldersManager->unsubscribe(group.paths, *group.drive);
    }
    if (dropped)
        showGoOnlineAlert();
}

bool ManageOfflineFoldersViewModel::isSelected(const OfflineFoldersEntry& entry) const { return m_selected.contains(entry); }

void ManageOfflineFoldersViewModel::toggleSelection(const OfflineFoldersEntry& entry)
{
    if (!m_selected.erase(entry))
        m_selected.insert(entry);
}

void ManageOfflineFoldersViewModel::selectAll(const std::vector<OfflineFoldersEntry>& entries)
{
    m_selected.insert(entries.begin(), entries.end());
}

void ManageOfflineFoldersViewModel::clearSelection() { m_selected.clear(); }

void ManageOfflineFoldersViewModel::keepOnly(const std::vector<OfflineFoldersEntry>& listed)
{
    std::erase_if(m_selected, [&](const OfflineFoldersEntry& entry) {
        return std::find(listed.begin(), listed.end(), entry) == listed.end();
    });
}

bool ManageOfflineFoldersViewModel::allSelected(const std::vector<OfflineFoldersEntry>& listed) const
{
    return !m_selected.empty() && !listed.empty() &&
           std::all_of(listed.begin(), listed.end(), [&](const OfflineFoldersEntry& entry) { return m_selected.contains(entry); });
}
