#include "FinderExtension/Menus/DKFinderMenu.h"

#include <optional>

#include "Common/Logger/DKLogger.h"
#include "Common/Models/SubscribedPath.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "FinderExtension/Service/DKFinderSyncService.h"

namespace {

bool isUnderPrivateFolder(const std::string& cloudPath)
{
    auto rest = cloudPath.substr(cloudPath.starts_with('/') ? 1 : 0);
    auto first = rest.substr(0, rest.find('/'));
    return SubscribedPath(first).comparisonKey() == "private";
}

DKFinderMenuItem entry(std::string identifier, std::string title, bool enabled)
{
    return DKFinderMenuItem{std::move(identifier), std::move(title), enabled, {}};
}

}  // namespace

DKFinderMenu::DKFinderMenu(std::shared_ptr<DKFinderSyncMirror> mirror, std::shared_ptr<DKFinderSyncService> service)
    : m_mirror(std::move(mirror)), m_service(std::move(service))
{
}

std::string DKFinderMenu::title(const char* key, const char* fallback) const
{
    auto text = m_mirror->languageText(key);
    return text.empty() ? fallback : text;
}

std::vector<DKFinderMenuItem> DKFinderMenu::itemsForSelection(const std::vector<SelectedItem>& items) const
{
    std::vector<DKFinderMenuItem> menu;
    if (items.empty())
        return menu;
    std::optional<DKFinderSyncMirror::DriveInfo> drive;
    for (const auto& item : items) {
        auto itemDrive = m_mirror->driveForPath(SubscribedPath::normalizedPath(item.path));
        if (!itemDrive)
            return menu;
        if (drive && drive->driveId != itemDrive->driveId) {
            DKLogError("Cannot display context menu for items from multiple disks.", nullptr);
            return menu;
        }
        drive = itemDrive;
    }
    const auto& first = items.front();
    auto cloudPath = DKFinderSyncMirror::cloudPathFor(*drive, SubscribedPath::normalizedPath(first.path));
    auto startPath = drive->cloudStartPath.empty() ? std::string("/") : drive->cloudStartPath;
    if (SubscribedPath(cloudPath) == SubscribedPath(startPath)) {
        if (items.size() == 1)
            menu.push_back(entry("manageOfflineFolders", title("manageOfflineFolders", "Manage offline folders"),
                            m_mirror->hasSubscriptions(drive->driveId)));
        return menu;
    }

    int status = m_mirror->calculatedStatusForPath(drive->driveId, cloudPath);
    std::string syncTitle = title("syncForOffline", "Sync for offline access");
    if (status == 7 && items.size() == 1 && !first.isDirectory) {
        menu.push_back(entry("fileExcluded", title("excludedFile", "File excluded from sync by your administrator"), false));
        return menu;
    }
    if (first.isDirectory || items.size() > 1) {
        bool progress = false;
        for (const auto& item : items) {
            auto path = DKFinderSyncMirror::cloudPathFor(*drive, SubscribedPath::normalizedPath(item.path));
            int itemStatus = m_mirror->calculatedStatusForPath(drive->driveId, path);
            progress = progress || itemStatus == 2 || itemStatus == 3 || itemStatus == 5;
        }
        if (progress)
            menu.push_back(entry("syncInProgress", title("syncingForOffline", "Syncing for offline access"), false));
        else if (m_mirror->isSubscribedPath(drive->driveId, cloudPath))
            menu.push_back(entry("unsubscribe", checked(syncTitle), true));
        else if (status == 8)
            menu.push_back(entry("include", syncTitle, true));
        else if (m_mirror->isSubscribedAtOrAbove(drive->driveId, cloudPath))
            menu.push_back(entry("exclude", checked(syncTitle), status != 6));
        else
            menu.push_back(entry("subscribe", syncTitle, true));
    }

    DKFinderMenuItem share{"share", title("share", "Share"), true, {}};
    share.submenu.push_back(entry("viewLinkOptions", title("viewLink", "View link options"), true));
    if (items.size() == 1) {
        share.submenu.push_back(entry("copyLink", title("copyLink", "Copy link (default options)"), true));
        if (!isUnderPrivateFolder(cloudPath))
            share.submenu.push_back(entry("copyDirectLink", title("copyDirectLink", "Copy direct link"), true));
    }
    menu.push_back(std::move(share));
    if (items.size() == 1) {
        menu.push_back(entry("viewInCloud", title("viewInCloud", "View in cloud"), true));
        if (first.isDirectory)
            menu.push_back(entry("searchInFolder", title("searchInFolder", "Search in this folder..."), true));
    }
    return menu;
}

bool DKFinderMenu::perform(const std::string& identifier, const std::vector<SelectedItem>& items) const
{
    if (items.empty())
        return false;
    auto drive = m_mirror->driveForPath(SubscribedPath::normalizedPath(items.front().path));
    if (!drive) {
        DKLogError("Cannot perform menu action", (nlohmann::json{{"path", items.front().path}, {"error", "Drive ID is missing"}}));
        return false;
    }
    std::vector<std::string> cloudPaths;
    for (const auto& item : items)
        if (auto itemDrive = m_mirror->driveForPath(SubscribedPath::normalizedPath(item.path));
            itemDrive && itemDrive->driveId == drive->driveId)
            cloudPaths.push_back(DKFinderSyncMirror::cloudPathFor(*drive, SubscribedPath::normalizedPath(item.path)));
    const auto& first = cloudPaths.front();
    bool isFolder = items.front().isDirectory;
    const auto& id = drive->driveId;
    if (identifier == "subscribe")
        m_service->subscribePaths(cloudPaths, id);
    else if (identifier == "unsubscribe")
        m_service->unsubscribePaths(cloudPaths, id);
    else if (identifier == "include")
        m_service->includePaths(cloudPaths, id);
    else if (identifier == "exclude")
        m_service->excludePaths(cloudPaths, id);
    else if (identifier == "viewLinkOptions")
        m_service->didClickShareActionForPaths(cloudPaths, isFolder, id);
    else if (identifier == "copyLink")
        m_service->didClickCopyLinkActionForPath(first, isFolder, id);
    else if (identifier == "copyDirectLink")
        m_service->didClickCopyDirectLinkActionForPath(first, isFolder, id);
    else if (identifier == "viewInCloud")
        m_service->didClickViewInCloudActionForPath(first, isFolder, id);
    else if (identifier == "searchInFolder")
        m_service->didClickSearchInFolderActionForPath(first, id);
    else if (identifier == "manageOfflineFolders")
        m_service->openOfflineManagerForDriveID(id);
    else
        return false;
    return true;
}
