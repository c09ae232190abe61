#include "FinderExtension/Menus/DKFinderMenu.h"

#include <sys/stat.h>

#include <cstdio>
#include <future>
#include <optional>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Models/SubscribedPath.h"
#include "Common/WorkingDirectory/OVWorkingDirectory.h"
#include "FinderExtension/Analytics/OVAnalytics.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "FinderExtension/Menus/Permissions.h"
#include "FinderExtension/Service/DKFinderSyncService.h"


namespace {

bool isUnderPrivateFolder(const std::string& cloudPath)
{
    const auto parts = CloudPath::components(cloudPath);
    return !parts.empty() && SubscribedPath(parts.front()).comparisonKey() == "private";
}

DKFinderMenuItem entry(std::string identifier, std::string title, bool enabled)
{
    return DKFinderMenuItem{std::move(identifier), std::move(title), enabled, {}};
}

bool hasComponent(const std::string& path, const char* name)
{
    for (const auto& part : std::filesystem::path(path))
        if (part == name)
            return true;
    return false;
}

}  // namespace

DKFinderMenu::Folders DKFinderMenu::Folders::standard()
{
    return Folders{OVWorkingDirectory::usersURL(), OVWorkingDirectory::nonSandboxContainerURL()};
}

DKFinderMenu::DKFinderMenu(std::shared_ptr<DKFinderSyncMirror> mirror, std::shared_ptr<DKFinderSyncService> service,
                           Folders folders, finderextension::OVAnalytics* analytics)
    : m_mirror(std::move(mirror)),
      m_service(std::move(service)),
      m_folders(std::move(folders)),
      m_selectedItemsProvider(m_mirror, m_folders.usersFolder),
      m_analytics(analytics ? *analytics : finderextension::OVAnalytics::sharedInstance())
{
}

bool DKFinderMenu::isItemAllowedToConnect(const DKSelectedItem& item) const
{
    if (m_mirror->isConnectedFoldersDisabledForAllDrives() || !m_mirror->isAnyDriveMounted())
        return false;
    auto support = m_folders.supportFolder.lexically_normal().string();
    if (DKSelectedItemsProvider::isAtOrUnder(item.originalPath, support) ||
        DKSelectedItemsProvider::isAtOrUnder(support, item.originalPath))
        return false;
    // A folder that holds a drive's volume would take the volume's content into the sync.
    for (const auto& mountPoint : m_mirror->mountPoints())
        if (DKSelectedItemsProvider::isAtOrUnder(SubscribedPath::normalizedPath(mountPoint), item.originalPath))
            return false;
    // Read afresh, not following a link: the folder itself must be the user's to connect.
    struct stat info {};
    if (::lstat(item.originalPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return Permissions(info.st_mode).hasFullOwnerPermissions();
}

AnalyticsSelectedItems DKFinderMenu::analyticsParamsForSelectedItems(const std::vector<DKSelectedItem>& items) const
{
    AnalyticsSelectedItems params;
    for (const auto& item : items) {
        std::map<std::string, std::string> description;
        description["type"] = item.isDirectory ? "folder" : "file";
        auto drive = m_mirror->driveForPath(item.resolvedPath);
        description["cloud_path"] = drive ? DKFinderSyncMirror::cloudPathFor(*drive, item.resolvedPath) : std::string();
        description["local_path"] = item.originalPath;
        if (!item.isDirectory) {
            auto extension = std::filesystem::path(item.resolvedPath).extension().string();
            description["extension"] = extension.starts_with('.') ? extension.substr(1) : extension;
        }
        params.push_back(std::move(description));
    }
    return params;
}

void DKFinderMenu::fireEventForMenuClick(ContextMenuAction action, const std::string& label,
                                         const std::vector<DKSelectedItem>& items) const
{
    ContextMenuAnalyticsRecord event;
    event.name = eventNameOf(action);
    event.date = std::chrono::system_clock::now();
    if (!items.empty())
        if (auto drive = m_mirror->driveForPath(items.front().resolvedPath))
            event.driveID = drive->driveId;
    event.menuItemLabel = label;
    event.itemsSelected = analyticsParamsForSelectedItems(items);
    m_analytics.fireContextMenuEvent(event);
}

std::string DKFinderMenu::disconnectTitle(const std::optional<DKFinderSyncMirror::DriveInfo>& drive) const
{
    auto text = title("disconnectFolder", "Disconnect from Orvane");
    return drive ? text + " (" + drive->driveName + ")" : text;
}

nlohmann::json DKFinderMenu::loadPartnerActions(const std::vector<std::string>& cloudPaths, const std::string& driveId) const
{
    // Without a client the request is never sent, so there is nothing to wait for.
    if (!m_service->hasClient())
        return nlohmann::json::array();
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

std::vector<DKFinderMenuItem> DKFinderMenu::itemsForSelection(const std::vector<DKSelectedItemsProvider::SelectedURL>& raw) const
{
    auto started = std::chrono::steady_clock::now();
    auto items = m_selectedItemsProvider.selectedItems(raw);
    nlohmann::json originals = nlohmann::json::array();
    for (const auto& item : items)
        originals.push_back(item.originalPath);
    DKLogDebug("FinderSync - requesting menu", (nlohmann::json{{"selectedItems", originals}}));
    auto menu = fill(items);
    DKLogDebug("Returning Menu to the system", (nlohmann::json{{"selectedItems", originals}, {"entries", menu.size()}}));
    if (menu.empty())
        return menu;
    OpenedContextMenuAnalyticsRecord opened;
    opened.date = std::chrono::system_clock::now();
    if (auto drive = m_mirror->driveForPath(items.front().resolvedPath))
        opened.driveID = drive->driveId;
    char loadTime[64];
    std::snprintf(loadTime, sizeof loadTime, "%f",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    opened.loadTime = loadTime;
    opened.itemsSelected = analyticsParamsForSelectedItems(items);
    m_analytics.fireOpenedContextMenuEvent(opened);
    return menu;
}

std::vector<DKFinderMenuItem> DKFinderMenu::fill(const std::vector<DKSelectedItem>& items) const
{
    using Origin = DKSelectedItem::Origin;
    std::vector<DKFinderMenuItem> menu;
    if (items.empty())
        return menu;
    const auto& first = items.front();
    // A local folder of the user's own: only connecting it is offered, or why it cannot be.
    if (first.origin == Origin::usersFolder) {
        if (items.size() == 1 && isItemAllowedToConnect(first)) {
            if (m_mirror->connectedFolders().isConnectedFolderParent(first.originalPath))
                menu.push_back(entry("childFolderConnected",
                                     title("childFolderConnected", "Child folder already connected to Orvane"), false));
            else
                menu.push_back(entry("connectFolder", title("connectFolder", "Connect to Orvane..."), true));
        }
        return menu;
    }
    // The engine's work folder inside a connected folder is never acted on.
    for (const auto& item : items)
        if (item.origin == Origin::connectedFolder && hasComponent(item.originalPath, ".work"))
            return menu;
    std::optional<DKFinderSyncMirror::DriveInfo> drive;
    for (const auto& item : items) {
        auto itemDrive = m_mirror->driveForPath(item.resolvedPath);
        if (!itemDrive)
            return menu;
        if (drive && drive->driveId != itemDrive->driveId) {
            DKLogError("Cannot display context menu for items from multiple disks.", nullptr);
            return menu;
        }
        drive = itemDrive;
    }
    auto cloudPath = DKFinderSyncMirror::cloudPathFor(*drive, first.resolvedPath);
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
        cloudPaths.push_back(DKFinderSyncMirror::cloudPathFor(*drive, item.resolvedPath));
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
    // Items inside a connected folder are kept in step by it: no offline entry for them.
    bool offlineAllowed = true;
    for (const auto& item : items)
        offlineAllowed = offlineAllowed && item.origin != Origin::connectedFolder;
    if (offlineAllowed && (first.isDirectory || items.size() > 1)) {
        bool progress = false;
        for (const auto& item : items) {
            auto path = DKFinderSyncMirror::cloudPathFor(*drive, item.resolvedPath);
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
        // A connected folder is disconnected at its top; below it the entry says why not.
        if (first.isDirectory && first.origin == Origin::connectedFolder && m_mirror->isConnectedFoldersEnabledForDrive(*drive)) {
            if (m_mirror->connectedFolders().isConnectedFolderChild(first.originalPath))
                menu.push_back(entry("parentFolderConnected",
                                     title("parentFolderConnected", "Parent folder already connected to Orvane"), false));
            else
                menu.push_back(entry("disconnectFolder", disconnectTitle(drive), true));
        }
    }
    return menu;
}

bool DKFinderMenu::perform(const std::string& identifier, const std::vector<DKSelectedItemsProvider::SelectedURL>& raw) const
{
    auto items = m_selectedItemsProvider.selectedItems(raw);
    if (items.empty())
        return false;
    const auto& selected = items.front();
    // Connecting names the local folder only; disconnecting is reported also when its drive is gone.
    if (identifier == "connectFolder") {
        m_service->connectFolder(selected.resolvedPath);
        fireEventForMenuClick(ContextMenuAction::connectFolder, title("connectFolder", "Connect to Orvane..."), items);
        return true;
    }
    if (identifier == "disconnectFolder") {
        auto drive = m_mirror->driveForPath(selected.resolvedPath);
        if (drive)
            m_service->disconnectFolder(selected.originalPath, selected.resolvedPath, drive->driveId);
        else
            DKLogError("Cannot disconnect folder", (nlohmann::json{{"path", selected.originalPath}, {"error", "Drive ID is missing"}}));
        fireEventForMenuClick(ContextMenuAction::disconnectFolder, disconnectTitle(drive), items);
        return drive.has_value();
    }
    auto drive = m_mirror->driveForPath(selected.resolvedPath);
    if (!drive) {
        DKLogError("Cannot perform menu action", (nlohmann::json{{"path", selected.originalPath}, {"error", "Drive ID is missing"}}));
        return false;
    }
    std::vector<std::string> cloudPaths;
    for (const auto& item : items)
        if (auto itemDrive = m_mirror->driveForPath(item.resolvedPath); itemDrive && itemDrive->driveId == drive->driveId)
            cloudPaths.push_back(DKFinderSyncMirror::cloudPathFor(*drive, item.resolvedPath));
    const auto& first = cloudPaths.front();
    bool isFolder = selected.isDirectory;
    const auto& id = drive->driveId;
    auto syncTitle = title("syncForOffline", "Sync for offline access");
    auto clicked = [&](ContextMenuAction action, const std::string& label) { fireEventForMenuClick(action, label, items); };
    if (identifier == "subscribe") {
        m_service->subscribePaths(cloudPaths, id);
        clicked(ContextMenuAction::syncForOffline, syncTitle);
    } else if (identifier == "unsubscribe") {
        m_service->unsubscribePaths(cloudPaths, id);
        clicked(ContextMenuAction::unsyncForOffline, syncTitle);
    } else if (identifier == "include") {
        m_service->includePaths(cloudPaths, id);
        clicked(ContextMenuAction::includeForOffline, syncTitle);
    } else if (identifier == "exclude") {
        m_service->excludePaths(cloudPaths, id);
        clicked(ContextMenuAction::excludeForOffline, syncTitle);
    } else if (identifier == "viewLinkOptions") {
        m_service->didClickShareActionForPaths(cloudPaths, isFolder, id);
        clicked(ContextMenuAction::shareLink, title("viewLink", "View link options"));
    } else if (identifier == "copyLink") {
        m_service->didClickCopyLinkActionForPath(first, isFolder, id);
        clicked(ContextMenuAction::copyLink, title("copyLink", "Copy link (default options)"));
    } else if (identifier == "copyDirectLink") {
        m_service->didClickCopyDirectLinkActionForPath(first, isFolder, id);
        clicked(ContextMenuAction::copyDirectLink, title("copyDirectLink", "Copy direct link"));
    } else if (identifier == "viewInCloud") {
        m_service->didClickViewInCloudActionForPath(first, isFolder, id);
        clicked(ContextMenuAction::viewInCloud, title("viewInCloud", "View in cloud"));
    } else if (identifier == "searchInFolder") {
        m_service->didClickSearchInFolderActionForPath(first, id);
        clicked(ContextMenuAction::searchInFolder, title("searchInFolder", "Search in this folder..."));
    } else if (identifier == "manageOfflineFolders") {
        m_service->openOfflineManagerForDriveID(id);
    } else if (identifier.starts_with(kPartnerActionPrefix)) {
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
        auto text = [&](const char* key) {
            auto found = action.is_object() ? action.find(key) : action.end();
            return action.is_object() && found != action.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        PartnerIntegrationAnalyticsRecord event;
        event.driveID = id;
        event.date = std::chrono::system_clock::now();
        event.menuItemLabel = text("text");
        event.itemsSelected = analyticsParamsForSelectedItems(items);
        event.appId = text("appId");
        event.entryActionId = text("entryActionId");
        m_analytics.firePartnerIntegrationEvent(event);
    } else {
        return false;
    }
    return true;
}
