#include "FinderExtension/Menus/DKFinderMenu.h"

#include <future>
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

nlohmann::json DKFinderMenu::loadPartnerActions(const std::vector<std::string>& cloudPaths, const std::string& driveId) const
{
    auto answer = std::make_shared<std::promise<nlohmann::json>>();
    auto once = std::make_shared<std::once_flag>();
    auto future = answer->get_future();
    m_service->loadIntegrationActionsForSelectedItems(
        cloudPaths, driveId,
        [answer, once](const nlohmann::json& reply) {
            auto actions = reply.is_object() ? reply.value("partnerIntegrationActions", nlohmann::json::array()) : nlohmann::json::array();
            std::call_once(*once, [&] { answer->set_value(actions.is_array() ? actions : nlohmann::json::array()); });
        },
        [answer, once](const Error&) { std::call_once(*once, [&] { answer->set_value(nlohmann::json::array()); }); });
    if (future.wait_for(kPartnerActionsTimeout) != std::future_status::ready)
        return nlohmann::json::array();
    return future.get();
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
    if (status == 7 && items.size() == 1 && !first.isDirectory) {
        menu.push_back(entry("fileExcluded", title("excludedFile", "File excluded from sync by your administrator"), false));
        return menu;
    }
    // The partner actions come first: a default co-editing action at the top, the open-with submenu, the
    // others; the share actions follow the link entries.
    std::vector<std::string> cloudPaths;
    for (const auto& item : items)
        cloudPaths.push_back(DKFinderSyncMirror::cloudPathFor(*drive, SubscribedPath::normalizedPath(item.path)));
    auto partnerActions = loadPartnerActions(cloudPaths, drive->driveId);
    {
        std::lock_guard lock(m_mutex);
        m_partnerIntegrationActions = partnerActions;
    }
    std::vector<DKFinderMenuItem> partnerShare;
    std::vector<DKFinderMenuItem> partnerOpen;
    std::vector<DKFinderMenuItem> partnerOther;
    bool hasDefault = false;
    for (std::size_t i = 0; i < partnerActions.size(); ++i) {
        const auto& action = partnerActions[i];
        if (!action.is_object())
            continue;
        auto text = action.value("text", std::string());
        bool enabled = action.contains("enabled") && action["enabled"].is_boolean() ? action["enabled"].get<bool>() : true;
        auto item = entry(kPartnerActionPrefix + std::to_string(i), text, enabled);
        auto isDefault = action.find("collaborationDefault");
        if (isDefault != action.end() && ((isDefault->is_boolean() && isDefault->get<bool>()) ||
                                           (isDefault->is_number() && isDefault->get<double>() != 0))) {
            auto copy = item;
            copy.identifier += ".default";  // each entry of a menu has a name of its own
            menu.insert(menu.begin(), std::move(copy));
            hasDefault = true;
        }
        auto type = action.value("actionType", std::string());
        if (type == "share")
            partnerShare.push_back(std::move(item));
        else if (type == "open")
            partnerOpen.push_back(std::move(item));
        else
            partnerOther.push_back(std::move(item));
    }
    if (!partnerOpen.empty()) {
        DKFinderMenuItem openWith{"openWith", title("openWith", "Open with"), true, std::move(partnerOpen)};
        menu.insert(menu.begin() + (hasDefault ? 1 : 0), std::move(openWith));
    }
    for (auto& item : partnerOther)
        menu.push_back(std::move(item));

    std::string syncTitle = title("syncForOffline", "Sync for offline access");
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
    for (auto& item : partnerShare)
        share.submenu.push_back(std::move(item));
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
    else if (identifier.starts_with(kPartnerActionPrefix)) {
        nlohmann::json action;
        {
            std::lock_guard lock(m_mutex);
            std::size_t index = 0;
            try {
                index = std::stoul(identifier.substr(std::string(kPartnerActionPrefix).size()));
            } catch (const std::exception&) {
                return false;
            }
            if (index >= m_partnerIntegrationActions.size())
                return false;
            action = m_partnerIntegrationActions[index];
        }
        m_service->didClickIntegrationAction(action, id);
    } else
        return false;
    return true;
}
