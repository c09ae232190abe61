#include "Components/DrivesSettings/OfflineFoldersProviderMock.h"

#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Components/UIKit/FolderPicker/FolderPickerLocation.h"
#include "Components/UIKit/TestHarness/ScenarioDecoding.h"

std::shared_ptr<OfflineFoldersProviderMock> OfflineFoldersProviderMock::make(const OfflineFoldersScenario& scenario, const Drives& drives)
{
    std::vector<OfflineFoldersEntry> entries;
    for (const auto& folder : scenario.offlineFolders) {
        auto found = std::find_if(drives.begin(), drives.end(), [&](const auto& drive) { return drive && drive->driveName == folder.driveName; });
        if (found == drives.end()) {
            Logger::sharedLogger()->error("Test harness: an offline folder of no listed drive left out", {{"drive", folder.driveName}});
            continue;
        }
        entries.emplace_back(*found, SubscribedPath(folder.path), folder.size, folder.state);
    }
    return std::shared_ptr<OfflineFoldersProviderMock>(new OfflineFoldersProviderMock(std::move(entries)));
}

std::shared_ptr<OfflineFoldersProviderMock> OfflineFoldersProviderMock::make(const nlohmann::json& scenario, const Drives& drives)
{
    auto folders = scenariodecoding::decodeOverDefault<OfflineFoldersScenario>(scenario, "offlineFoldersScenario");
    if (!folders)
        Logger::sharedLogger()->error("Test harness: the offline folders scenario is rejected; the default one is used",
                                      {{"error", folders.error().message}});
    return make(folders ? **folders : *OfflineFoldersScenario::defaultScenario(), drives);
}

OfflineFoldersProviderMock::OfflineFoldersProviderMock(std::vector<OfflineFoldersEntry> entries) : m_offlineEntries(std::move(entries)) {}

void OfflineFoldersProviderMock::load(const ResultsPage&, Completion completion) { completion({m_offlineEntries}, std::nullopt); }

void OfflineFoldersProviderMock::unsubscribe(const std::vector<std::string>& paths, const Drive& drive)
{
    for (const auto& path : paths) {
        auto found = std::find_if(m_offlineEntries.begin(), m_offlineEntries.end(), [&](const OfflineFoldersEntry& entry) {
            return entry.subscribedPath().path() == path && entry.drive().driveUUID == drive.driveUUID;
        });
        if (found != m_offlineEntries.end())
            m_offlineEntries.erase(found);
    }
    m_refreshNotifier->notify();
}

std::vector<std::string> OfflineFoldersProviderMock::subscribedPathsOutsideCloudStartPath(const Drive&, const std::string& cloudStartPath) const
{
    std::vector<std::string> outside;
    for (const auto& entry : m_offlineEntries)
        if (!FolderPickerLocation::isSubpath(entry.subscribedPath().path(), cloudStartPath))
            outside.push_back(entry.subscribedPath().path());
    return outside;
}
