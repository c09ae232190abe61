#include "FinderExtension/Badges/DKFinderSyncMirror.h"

#include <filesystem>

#include "Common/Logger/DKLogger.h"
#include "Common/Models/SubscribedPath.h"
#include "FinderExtension/Badges/DKFinderBadge.h"
#include "FinderExtension/Service/DKFinderSyncService.h"

namespace {

std::string key(const std::string& path) { return SubscribedPath(path).comparisonKey(); }

std::string text(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return {};
    auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return false;
    auto found = object.find(name);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

const nlohmann::json& list(const nlohmann::json& object, const char* name)
{
    static const nlohmann::json kEmpty = nlohmann::json::array();
    if (!object.is_object())
        return kEmpty;
    auto found = object.find(name);
    return found != object.end() && found->is_array() ? *found : kEmpty;
}

// Whether `path` is `folder` or lies below it (whole components).
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    if (path == folder)
        return true;
    if (folder == "/")
        return path.starts_with("/");
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

std::string parentOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos || path == "/")
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

DKFinderSyncMirror::DKFinderSyncMirror(std::weak_ptr<DKFinderSyncService> service) : m_service(std::move(service)) {}

void DKFinderSyncMirror::setChangeHandler(std::function<void()> handler)
{
    MutexLock lock(m_mutex);
    m_changeHandler = std::move(handler);
}

void DKFinderSyncMirror::changed()
{
    std::function<void()> handler;
    {
        MutexLock lock(m_mutex);
        handler = m_changeHandler;
    }
    if (handler)
        handler();
}

std::string DKFinderSyncMirror::cloudPathFor(const DriveInfo& drive, const std::string& path)
{
    std::string below = path.substr(std::min(path.size(), drive.mountPoint.size()));
    std::string start = drive.cloudStartPath.empty() ? "/" : drive.cloudStartPath;
    if (below.empty() || below == "/")
        return start;
    if (start.ends_with('/'))
        start.pop_back();
    return start + below;
}

std::optional<DKFinderSyncMirror::DriveInfo> DKFinderSyncMirror::driveForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    const DriveInfo* best = nullptr;
    for (const auto& [id, drive] : m_drives)
        if (isAtOrBelow(path, drive.info.mountPoint) && (!best || drive.info.mountPoint.size() > best->mountPoint.size()))
            best = &drive.info;
    if (!best)
        return std::nullopt;
    return *best;
}

std::vector<std::string> DKFinderSyncMirror::mountPoints() const
{
    MutexLock lock(m_mutex);
    std::vector<std::string> points;
    for (const auto& [id, drive] : m_drives)
        points.push_back(drive.info.mountPoint);
    return points;
}

std::optional<std::string> DKFinderSyncMirror::connectedFolderForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    for (const auto& [id, drive] : m_drives)
        for (const auto& [local, volume] : drive.connectedFolders)
            if (isAtOrBelow(path, local))
                return local;
    return std::nullopt;
}

int DKFinderSyncMirror::calculatedStatusForPath(const std::string& driveId, const std::string& cloudPath) const
{
    MutexLock lock(m_mutex);
    auto drive = m_drives.find(driveId);
    if (drive == m_drives.end())
        return 0;
    auto cloudKey = key(cloudPath);
    if (auto found = drive->second.statuses.find(cloudKey); found != drive->second.statuses.end())
        return found->second;
    // Below a subscription an item has the state of the nearest subscribed folder above it.
    for (std::string folder = cloudKey; !folder.empty(); folder = parentOf(folder)) {
        if (auto found = drive->second.subscribedPaths.find(folder); found != drive->second.subscribedPaths.end())
            return found->second;
        if (auto found = drive->second.statuses.find(folder); found != drive->second.statuses.end() && folder != cloudKey)
            if (found->second == 1 || found->second == 4)
                return found->second;
    }
    return 0;
}

bool DKFinderSyncMirror::isSubscribedAtOrAbove(const std::string& driveId, const std::string& cloudPath) const
{
    MutexLock lock(m_mutex);
    auto drive = m_drives.find(driveId);
    if (drive == m_drives.end())
        return false;
    for (std::string folder = key(cloudPath); !folder.empty(); folder = parentOf(folder))
        if (drive->second.subscribedPaths.contains(folder))
            return true;
    return false;
}

std::optional<std::string> DKFinderSyncMirror::badgeForPath(const std::string& rawPath) const
{
    std::string path = SubscribedPath::normalizedPath(rawPath);
    std::filesystem::path fsPath(path);
    if (fsPath.filename().string().starts_with(".fuse_hidden"))
        return std::nullopt;
    for (const auto& part : fsPath)
        if (part == ".work")
            return std::nullopt;

    auto drive = driveForPath(path);
    if (!drive)
        return std::string(connectedFolderForPath(path) ? DKFinderBadge::connectedFolder : DKFinderBadge::empty);

    std::string cloudPath = cloudPathFor(*drive, path);
    int status = calculatedStatusForPath(drive->driveId, cloudPath);
    if (status != 0)
        return std::string(DKFinderBadge::badgeIdentifierForSyncPathStatus(status));
    auto cloudKey = key(cloudPath);
    MutexLock lock(m_mutex);
    auto state = m_drives.find(drive->driveId);
    if (state == m_drives.end())
        return std::string();
    const auto& mirror = state->second;
    if (mirror.skipped.contains(cloudKey) || mirror.excluded.contains(cloudKey))
        return std::string(DKFinderBadge::error);
    if (mirror.uploads.contains(cloudKey))
        return std::string(DKFinderBadge::uploading);
    if (isUnderSyncedFolderLocked(*drive, cloudKey))
        return std::string(DKFinderBadge::vortiqSynced);
    // A folder on the way to a subscription is partly synced; the drive's start folder never is.
    if (cloudKey != key(drive->cloudStartPath.empty() ? "/" : drive->cloudStartPath))
        for (const auto& [subscribed, subscribedStatus] : mirror.subscribedPaths)
            if (subscribedStatus != 8 && subscribed.size() > cloudKey.size() && isAtOrBelow(subscribed, cloudKey))
                return std::string(DKFinderBadge::partiallySynced);
    return std::string();
}

bool DKFinderSyncMirror::isUnderSyncedFolderLocked(const DriveInfo& drive, const std::string& cloudKey) const
{
    if (cloudKey == key(drive.cloudStartPath.empty() ? "/" : drive.cloudStartPath))
        return false;
    auto folders = m_vortiqSyncedFolders.find(drive.driveId);
    if (folders == m_vortiqSyncedFolders.end())
        return false;
    for (const auto& folder : folders->second)
        if (isAtOrBelow(cloudKey, folder))
            return true;
    return false;
}

bool DKFinderSyncMirror::isUnderSyncedFolder(const std::string& path) const
{
    auto normalized = SubscribedPath::normalizedPath(path);
    auto drive = driveForPath(normalized);
    if (!drive)
        return false;
    auto cloudKey = key(cloudPathFor(*drive, normalized));
    MutexLock lock(m_mutex);
    return isUnderSyncedFolderLocked(*drive, cloudKey);
}

void DKFinderSyncMirror::finderSyncServiceDidReceiveMountedDrives(const nlohmann::json& drives)
{
    std::vector<std::string> ids;
    {
        MutexLock lock(m_mutex);
        std::map<std::string, DriveState> next;
        if (drives.is_object())
            for (const auto& [id, value] : drives.items()) {
                DriveInfo info{id, text(value, "driveName"), SubscribedPath::normalizedPath(text(value, "mountPoint")),
                               text(value, "cloudStartPath")};
                if (info.mountPoint.empty())
                    continue;
                auto& state = next[id];
                state.info = std::move(info);
                // A new drives dictionary keeps nothing of the old drives until their reloads arrive,
                // but the upload and skipped sets are the application's live view of a drive that stays.
                if (auto old = m_drives.find(id); old != m_drives.end()) {
                    state.uploads = old->second.uploads;
                    state.skipped = old->second.skipped;
                    state.excluded = old->second.excluded;
                }
                ids.push_back(id);
            }
        m_drives = std::move(next);
    }
    DKLogDebug("Setting observed paths", (nlohmann::json{{"paths", mountPoints()}}));
    if (auto service = m_service.lock()) {
        service->didUpdateObservedPaths();
        for (const auto& id : ids) {
            service->loadSubscribedPathsForDriveID(id);
            service->loadSyncPathStatusesForDriveID(id);
            service->loadConnectedFoldersForDriveID(id);
            service->loadVortiqSyncedFoldersForDriveID(id);
        }
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceiveSubscribedPaths(const nlohmann::json& params)
{
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;
        drive->second.subscribedPaths.clear();
        for (const auto& entry : list(params, "subscribedPaths")) {
            auto path = SubscribedPath::subscribedPathWithDictionary(entry);
            if (!path.path().empty())
                drive->second.subscribedPaths[path.comparisonKey()] = static_cast<int>(path.status());
        }
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceiveSyncPathStatuses(const nlohmann::json& params)
{
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;
        for (const auto& entry : list(params, "gonePaths")) {
            auto path = SubscribedPath::subscribedPathWithDictionary(entry);
            drive->second.statuses.erase(path.comparisonKey());
        }
        for (const auto& entry : list(params, "subscribedPaths")) {
            auto path = SubscribedPath::subscribedPathWithDictionary(entry);
            if (!path.path().empty())
                drive->second.statuses[path.comparisonKey()] = static_cast<int>(path.status());
        }
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceivePathDeleted(const nlohmann::json& params)
{
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;
        auto gone = key(text(params, "path"));
        drive->second.statuses.erase(gone);
        drive->second.subscribedPaths.erase(gone);
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceiveVortiqSyncedFolders(const nlohmann::json& params)
{
    auto driveId = text(params, "driveId");
    if (driveId.empty())
        return;
    {
        MutexLock lock(m_mutex);
        auto& folders = m_vortiqSyncedFolders[driveId];
        folders.clear();
        for (const auto& folder : list(params, "folders"))
            if (folder.is_string() && !folder.get<std::string>().empty())
                folders.insert(key(folder.get<std::string>()));
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidUpdateVortiqSyncedFolders(const nlohmann::json& params)
{
    auto driveId = text(params, "driveId");
    if (driveId.empty())
        return;
    {
        MutexLock lock(m_mutex);
        auto& folders = m_vortiqSyncedFolders[driveId];
        // As in the application's own list, a folder covers the ones below it: they go, so that removing
        // it later leaves none of them behind.
        for (const auto& folder : list(params, "added"))
            if (folder.is_string() && !folder.get<std::string>().empty()) {
                auto added = key(folder.get<std::string>());
                std::erase_if(folders, [&](const std::string& held) { return held != added && isAtOrBelow(held, added); });
                folders.insert(added);
            }
        for (const auto& folder : list(params, "removed"))
            if (folder.is_string())
                folders.erase(key(folder.get<std::string>()));
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceiveConnectedFolders(const nlohmann::json& params)
{
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;  // the volume path cannot be formed without the drive
        drive->second.connectedFolders.clear();
        for (const auto& folder : list(params, "connectedFolders")) {
            auto local = SubscribedPath::normalizedPath(text(folder, "localPath"));
            if (!local.empty())
                drive->second.connectedFolders[local] = text(folder, "cloudPath");
        }
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceiveConnectedFoldersChanges(const nlohmann::json& params)
{
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;
        for (const auto& folder : list(params, "removedConnectedFolders"))
            drive->second.connectedFolders.erase(SubscribedPath::normalizedPath(text(folder, "localPath")));
        for (const auto& folder : list(params, "addedConnectedFolders")) {
            auto local = SubscribedPath::normalizedPath(text(folder, "localPath"));
            if (!local.empty())
                drive->second.connectedFolders[local] = text(folder, "cloudPath");
        }
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceiveSkippedFiles(const nlohmann::json& params)
{
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;
        drive->second.skipped.clear();
        drive->second.excluded.clear();
        for (const auto& path : list(params, "skippedPaths"))
            if (path.is_string())
                drive->second.skipped.insert(key(path.get<std::string>()));
        for (const auto& path : list(params, "excludedPaths"))
            if (path.is_string())
                drive->second.excluded.insert(key(path.get<std::string>()));
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidRemoveSkippedFiles(const nlohmann::json& params)
{
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;
        for (const auto& path : list(params, "paths"))
            if (path.is_string())
                drive->second.skipped.erase(key(path.get<std::string>()));
    }
    changed();
}

void DKFinderSyncMirror::handleUploads(const nlohmann::json& items, bool started)
{
    if (!items.is_array() || items.empty())
        return;
    bool applied = false;
    {
        MutexLock lock(m_mutex);
        for (const auto& item : items) {
            auto drive = m_drives.find(text(item, "driveId"));
            if (drive == m_drives.end())
                continue;
            applied = true;
            auto path = key(text(item, "path"));
            auto& state = drive->second;
            if (started) {
                state.uploads.insert(path);
                state.skipped.erase(path);
                continue;
            }
            state.uploads.erase(path);
            if (flag(item, "excluded"))
                state.excluded.insert(path);
            else if (flag(item, "skipped"))
                state.skipped.insert(path);
        }
    }
    if (applied)
        changed();
}

void DKFinderSyncMirror::finderSyncServiceDidStartUpload(const nlohmann::json& items) { handleUploads(items, true); }

void DKFinderSyncMirror::finderSyncServiceDidFinishUpload(const nlohmann::json& items) { handleUploads(items, false); }

void DKFinderSyncMirror::finderSyncServiceDidReceiveLanguagePack(const nlohmann::json& pack)
{
    {
        MutexLock lock(m_mutex);
        m_languagePack = pack.is_object() ? pack : nlohmann::json::object();
    }
    changed();
}

std::string DKFinderSyncMirror::labelForBadge(const std::string& badge) const
{
    auto labelKey = DKFinderBadge::labelKey(badge);
    if (labelKey.empty())
        return {};
    MutexLock lock(m_mutex);
    auto text = m_languagePack.find(labelKey);
    if (text != m_languagePack.end() && text->is_string())
        return text->get<std::string>();
    return DKFinderBadge::defaultLabel(badge);
}

bool DKFinderSyncMirror::isSubscribedPath(const std::string& driveId, const std::string& cloudPath) const
{
    MutexLock lock(m_mutex);
    auto drive = m_drives.find(driveId);
    return drive != m_drives.end() && drive->second.subscribedPaths.contains(key(cloudPath));
}

bool DKFinderSyncMirror::hasSubscriptions(const std::string& driveId) const
{
    MutexLock lock(m_mutex);
    auto drive = m_drives.find(driveId);
    return drive != m_drives.end() && !drive->second.subscribedPaths.empty();
}

std::string DKFinderSyncMirror::languageText(const std::string& textKey) const
{
    MutexLock lock(m_mutex);
    auto text = m_languagePack.find(textKey);
    return text != m_languagePack.end() && text->is_string() ? text->get<std::string>() : std::string();
}
