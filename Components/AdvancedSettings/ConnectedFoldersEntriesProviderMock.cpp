#include "Components/AdvancedSettings/ConnectedFoldersEntriesProviderMock.h"

#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Components/AdvancedSettings/ConnectedFolderPicker.h"

ConnectedFoldersEntriesProviderMock::ConnectedFoldersEntriesProviderMock(const nlohmann::json& foldersByDrive, std::shared_ptr<const Drive> drive)
    : m_drive(std::move(drive))
{
    if (!foldersByDrive.is_object())
        return;
    auto list = foldersByDrive.find(m_drive->driveUUID);
    if (list == foldersByDrive.end() || !list->is_array())
        return;
    for (const auto& row : *list) {
        if (!row.is_object()) {
            Logger::sharedLogger()->error("Test harness: connected folder left out", {{"folder", row}});
            continue;
        }
        const auto& folder = row.contains("connectedFolder") ? row.at("connectedFolder") : row;
        const auto size = row.value("size", nlohmann::json());
        m_connectedFolders.emplace_back(m_drive, ConnectedFolder::connectedFolderWithDictionary(folder),
                                        size.is_number_integer() ? size.get<std::int64_t>() : std::int64_t{0});
    }
}

void ConnectedFoldersEntriesProviderMock::load(const ResultsPage&, Completion completion) { completion({m_connectedFolders}, std::nullopt); }

void ConnectedFoldersEntriesProviderMock::add(ConnectedFolder folder, std::int64_t size)
{
    m_connectedFolders.emplace_back(m_drive, std::move(folder), size);
    m_refreshNotifier->notify();
}

bool ConnectedFoldersEntriesProviderMock::remove(const std::string& localPath)
{
    auto found = std::find_if(m_connectedFolders.begin(), m_connectedFolders.end(),
                              [&](const ConnectedFoldersEntry& entry) { return entry.connectedFolder().localPath() == localPath; });
    if (found == m_connectedFolders.end())
        return false;
    m_connectedFolders.erase(found);
    m_refreshNotifier->notify();
    return true;
}

bool ConnectedFoldersEntriesProviderMock::hasCloudFolder(const std::string& cloudPath) const
{
    return std::any_of(m_connectedFolders.begin(), m_connectedFolders.end(), [&](const ConnectedFoldersEntry& entry) {
        const auto& folder = entry.connectedFolder().cloudPath();
        return ConnectedFolderPicker::liesIn(folder, cloudPath, true) && ConnectedFolderPicker::liesIn(cloudPath, folder, true);
    });
}
