/*
 * Turns the application's JSON deliveries into in-memory state and decides badges from it. A
 * delivery checks its parameters, updates the drive container, the connected folders or the maps
 * under m_mutex, and, where a badge may depend on it, calls changed() with the lock released.
 * Lookups run the other way: a local path is resolved to its drive, then to a cloud path, then to
 * a comparison key tried against the maps. The mounted drives must arrive first, because
 * subscriptions, statuses, uploads and connected folders are dropped for a drive not yet known.
 */
#include "FinderExtension/Badges/DKFinderSyncMirror.h"

#include <filesystem>
#include <functional>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Models/SubscribedPath.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "FinderExtension/Badges/DKFinderBadge.h"
#include "FinderExtension/Service/DKFinderSyncService.h"
#include "Platform/FUSE/FuseTypes.h"

namespace {

// Gives the same comparison key that the status delivery takes from its entries. The maps compare
// plain strings, so a cloud path looked up without it would miss an entry that differs only in
// letter case.
std::string key(const std::string& path) { return SubscribedPath(path).comparisonKey(); }

// A missing member, or one that is not a string, reads as empty. Checking the type first matters
// because get<std::string>() throws on another type; callers then need only test for empty.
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

// Returns a reference into the object passed in, so that object must outlive the loop over the
// result. The fallback is static for the same reason: a local array would be gone on return.
const nlohmann::json& list(const nlohmann::json& object, const char* name)
{
    static const nlohmann::json kEmpty = nlohmann::json::array();
    if (!object.is_object())
        return kEmpty;
    auto found = object.find(name);
    return found != object.end() && found->is_array() ? *found : kEmpty;
}

// Whether `path` is `folder` or lies below it (whole components of keys, which already ignore case);
// nothing lies below an empty folder.
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    return !folder.empty() && CloudPath::isWithin(path, folder, std::equal_to<>());
}

// The result keeps the container's shared pointer, so a caller can go on using the drive's paths
// after a new drives list has replaced the containers. None is returned for a null container or
// one without a drive, which lets callers test a single condition.
std::optional<DKFinderSyncMirror::DriveInfo> infoOf(const std::shared_ptr<DKSyncDriveContainer>& container)
{
    if (!container || !container->drive())
        return std::nullopt;
    const auto& drive = *container->drive();
    return DKFinderSyncMirror::DriveInfo{drive.driveID(),
                                         drive.driveName,
                                         drive.mountPoint,
                                         drive.cloudStartPath,
                                         drive.actualDomainURLString.empty() ? drive.domainURLString : drive.actualDomainURLString,
                                         drive.userId ? std::to_string(*drive.userId) : std::string(),
                                         container};
}

}  // namespace

DKFinderSyncMirror::DKFinderSyncMirror(std::weak_ptr<DKFinderSyncService> service) : m_service(std::move(service)) {}

void DKFinderSyncMirror::setChangeHandler(std::function<void()> handler)
{
    MutexLock lock(m_mutex);
    m_changeHandler = std::move(handler);
}

// The handler is copied under the lock and called after it is released, because a handler that
// asks for a badge enters badgeForPath, which takes m_mutex itself. Callers must therefore not
// hold m_mutex either.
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
    return drive.container->pathWithoutMountPoint(path);
}

std::optional<DKFinderSyncMirror::DriveInfo> DKFinderSyncMirror::driveForPath(const std::string& path) const
{
    return infoOf(m_dataContainer.driveContainerForPath(path));
}

std::optional<DKFinderSyncMirror::DriveInfo> DKFinderSyncMirror::driveForID(const std::string& driveId) const
{
    return infoOf(m_dataContainer.driveContainerForID(driveId));
}

// Drives whose mount point is empty are left out, so the result can be shorter than the drives
// list.
std::vector<std::string> DKFinderSyncMirror::mountPoints() const
{
    std::vector<std::string> points;
    for (const auto& container : m_dataContainer.containers())
        if (!container->drive()->mountPoint.empty())
            points.push_back(container->drive()->mountPoint);
    return points;
}

// Hands out a copy, since a reference would be read after the lock is gone while a delivery may be
// replacing the value.
nlohmann::json DKFinderSyncMirror::cloudConfiguration() const
{
    MutexLock lock(m_mutex);
    return m_cloudConfiguration;
}

bool DKFinderSyncMirror::isConnectedFoldersEnabledForDrive(const DriveInfo& drive) const
{
    MutexLock lock(m_mutex);
    auto domain = m_cloudConfiguration.find(drive.configurationDomain);
    if (domain == m_cloudConfiguration.end() || !domain->is_object())
        return true;
    auto user = domain->find(drive.userId);
    if (user == domain->end() || !user->is_object())
        return true;
    return flag(*user, "connectedFoldersEnabled");
}

// Looks at the configured users, not at the mounted drives, so it is not the negation of the
// per-drive answer. With an empty configuration this returns true, and
// isConnectedFoldersEnabledForDrive also returns true for each drive.
bool DKFinderSyncMirror::isConnectedFoldersDisabledForAllDrives() const
{
    MutexLock lock(m_mutex);
    for (const auto& [domain, users] : m_cloudConfiguration.items())
        if (users.is_object())
            for (const auto& [user, configuration] : users.items())
                if (flag(configuration, "connectedFoldersEnabled"))
                    return false;
    return true;
}

// The configuration is replaced as a whole, never merged, and a value that is not an object leaves
// the previous one in place. changed() is not called because badgeForPath does not read the
// configuration.
void DKFinderSyncMirror::finderSyncServiceDidReceiveCloudConfiguration(const nlohmann::json& configuration)
{
    if (!configuration.is_object())
        return;
    MutexLock lock(m_mutex);
    m_cloudConfiguration = configuration;
}

// The item's own recorded status wins; otherwise the walk goes up from the item and the nearest
// folder that can answer decides. With the subscription root "/a" and the statuses {"/a/b": 4},
// the item "/a/b/c" gets 4 from "/a/b". Were "/a/b" at 2, it would be passed over and the status
// of the root "/a" would be returned.
int DKFinderSyncMirror::calculatedStatusForPath(const std::string& driveId, const std::string& cloudPath) const
{
    auto container = m_dataContainer.driveContainerForID(driveId);
    if (!container)
        return 0;
    auto root = container->subscriptionRootForPath(cloudPath);
    auto rootKey = root ? key(root->path()) : std::string();
    auto cloudKey = key(cloudPath);
    MutexLock lock(m_mutex);
    auto drive = m_drives.find(driveId);
    // Stands in for a drive without an entry. Both arms are lvalues, so the reference binds to the
    // map itself without a copy, and it may be used only while m_mutex is held.
    const std::map<std::string, int> none;
    const auto& statuses = drive != m_drives.end() ? drive->second.statuses : none;
    if (auto found = statuses.find(cloudKey); found != statuses.end())
        return found->second;
    // Below a subscription an item has the state of the nearest subscribed folder above it.
    for (std::string folder = cloudKey; !folder.empty();
         folder = folder == "/" ? std::string() : CloudPath::parent(folder)) {
        // Tested before the recorded statuses, so at the root folder the subscription's own status
        // counts. The walk begins at the item itself, which lets an item that is the root and has
        // no recorded status answer here.
        if (root && folder == rootKey)
            return static_cast<int>(root->status());
        // Only 1 and 4, both shown as synced, pass down to the items below. Another status on a
        // folder, such as syncing or error, says nothing about a single item in it, so the walk
        // goes on.
        if (auto found = statuses.find(folder); found != statuses.end() && folder != cloudKey)
            if (found->second == 1 || found->second == 4)
                return found->second;
    }
    return 0;
}

bool DKFinderSyncMirror::isSubscribedAtOrAbove(const std::string& driveId, const std::string& cloudPath) const
{
    auto container = m_dataContainer.driveContainerForID(driveId);
    return container && container->subscriptionRootForPath(cloudPath);
}

// The checks run in order of precedence and the first that applies decides: untouched items, items
// outside the drives, a nonzero status, skipped or excluded, uploading, appliance-synced, partly
// synced. Moving a check changes which badge wins when several apply.
std::optional<std::string> DKFinderSyncMirror::badgeForPath(const std::string& rawPath) const
{
    std::string path = SubscribedPath::normalizedPath(rawPath);
    std::filesystem::path fsPath(path);
    // Only the last component is tested here, whereas the ".work" test below looks at each
    // component and so covers whole subtrees.
    if (fsPath.filename().string().starts_with(kFuseHiddenPrefix))
        return std::nullopt;
    for (const auto& part : fsPath)
        if (part == ".work")
            return std::nullopt;

    auto drive = driveForPath(path);
    if (!drive)
        return std::string(m_connectedFolders.connectedFolderForPath(path) ? DKBadgeConnectedFolder : DKBadgeEmpty);

    std::string cloudPath = cloudPathFor(*drive, path);
    int status = calculatedStatusForPath(drive->driveId, cloudPath);
    // A nonzero status ends the decision even when the table has no badge for it: status 3 gives
    // the empty badge, and the uploads are not consulted.
    if (status != 0)
        return std::string(DKFinderBadge::badgeIdentifierForSyncPathStatus(status));
    auto cloudKey = key(cloudPath);
    {
        MutexLock lock(m_mutex);
        auto state = m_drives.find(drive->driveId);
        // Possible while a drives list is being applied: the data container is updated first and
        // m_drives after it, so a new drive can be found in the one before it has an entry in the
        // other.
        if (state == m_drives.end())
            return std::string();
        const auto& mirror = state->second;
        if (mirror.skipped.contains(cloudKey) || mirror.excluded.contains(cloudKey))
            return std::string(DKBadgeError);
        if (mirror.uploads.contains(cloudKey))
            return std::string(DKBadgeUploading);
        if (isUnderSyncedFolderLocked(*drive, cloudKey))
            return std::string(DKBadgeVortiqSynced);
    }
    // A folder on the way to a subscription is partly synced; the drive's start folder never is.
    if (cloudKey != key(drive->cloudStartPath.empty() ? "/" : drive->cloudStartPath))
        for (const auto& subscribed : drive->container->subscribedPaths())
            if (subscribed.status() != SubscribedPathStatus::excluded
                && OfflinePathRelations::isAncestor(cloudPath, subscribed.path()))
                return std::string(DKBadgePartiallySynced);
    // The empty badge, unlike none, tells the caller to remove a badge the item may still show.
    return std::string();
}

// The start folder is excluded before the folders are looked at, so it stays false even when it is
// itself listed. With the start path "/Shared" and the listed folder "/shared", the key "/shared"
// gives false and "/shared/x" gives true.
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

// The drive and the key are worked out before the lock is taken; m_mutex is needed only for the
// set of folders.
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

// The data container goes first because the ids used below are read back from it. m_drives must be
// swapped before the loads are requested, since an answer for a drive without an entry is dropped.
void DKFinderSyncMirror::finderSyncServiceDidReceiveMountedDrives(const nlohmann::json& drives)
{
    // A new drives list keeps nothing of the old drives until their reloads arrive, but the upload and
    // skipped sets are the application's live view of a drive that stays.
    m_dataContainer.updateDrivesForDictionary(drives);
    m_connectedFolders.removeAll();
    auto ids = m_dataContainer.driveIDs();
    {
        MutexLock lock(m_mutex);
        std::map<std::string, DriveState> next;
        for (const auto& id : ids) {
            // Creates the entry for a new drive too, with everything empty. Later status, upload
            // and skipped deliveries only look entries up and never add one.
            auto& state = next[id];
            if (auto old = m_drives.find(id); old != m_drives.end()) {
                state.uploads = old->second.uploads;
                state.skipped = old->second.skipped;
                state.excluded = old->second.excluded;
            }
        }
        // Drives absent from the new list vanish here with all their state. Building the map aside
        // and moving it in under one lock means no reader sees it half filled.
        m_drives = std::move(next);
    }
    auto urls = m_dataContainer.driveMountURLs();
    DKLogDebug("Setting observed paths", (nlohmann::json{{"paths", std::vector<std::string>(urls.begin(), urls.end())}}));
    // The service is held weakly and may be gone, in which case the state is still updated but
    // nothing is reloaded. It is called without m_mutex because its answers come in through
    // methods that take that lock.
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

// Replaces the drive's whole list, so an empty or missing array clears it. Entries without a path
// are left out. The list lives in the drive container, which is why m_mutex is not taken.
void DKFinderSyncMirror::finderSyncServiceDidReceiveSubscribedPaths(const nlohmann::json& params)
{
    auto container = m_dataContainer.driveContainerForID(text(params, "driveId"));
    if (!container)
        return;
    std::vector<SubscribedPath> paths;
    for (const auto& entry : list(params, "subscribedPaths")) {
        auto path = SubscribedPath::subscribedPathWithDictionary(entry);
        if (!path.path().empty())
            paths.push_back(std::move(path));
    }
    container->setSubscribedPaths(std::move(paths));
    changed();
}

// Merges into the known statuses instead of replacing them: a path not mentioned keeps what it
// had.
void DKFinderSyncMirror::finderSyncServiceDidReceiveSyncPathStatuses(const nlohmann::json& params)
{
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;
        // Gone paths are erased before the new statuses are stored, so a path named in both lists
        // ends up with its new status.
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

void DKFinderSyncMirror::finderSyncServiceDidReceivePathMoved(const nlohmann::json& params)
{
    auto from = key(text(params, "source"));
    auto to = key(text(params, "target"));
    // These are keys, so a rename that changes only letter case counts as no move. A move of "/"
    // is refused because it would carry every status of the drive along.
    if (from.empty() || to.empty() || from == "/" || from == to)
        return;
    {
        MutexLock lock(m_mutex);
        auto drive = m_drives.find(text(params, "driveId"));
        if (drive == m_drives.end())
            return;
        // The statuses at and under the moved path follow it; the subscriptions stay as they are.
        auto& statuses = drive->second.statuses;
        // Moved entries are collected aside, because inserting them during the walk could make it
        // meet them again. When "/a" moves to "/a/b", "/a/x" becomes "/a/b/x", which sorts later
        // and still lies below "/a".
        std::map<std::string, int> moved;
        for (auto entry = statuses.begin(); entry != statuses.end();) {
            if (isAtOrBelow(entry->first, from)) {
                // The new key is formed before the erase, which destroys the entry it is read
                // from. Whole components count: moving "/a" to "/b" turns "/a/x" into "/b/x" and
                // leaves "/ab" alone.
                moved[*CloudPath::replacingPrefix(entry->first, from, to, std::equal_to<>())] = entry->second;
                entry = statuses.erase(entry);
            } else {
                ++entry;
            }
        }
        // A moved status overwrites one already recorded under the same target key.
        for (auto& [path, status] : moved)
            statuses[path] = status;
    }
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceivePathDeleted(const nlohmann::json& params)
{
    auto container = m_dataContainer.driveContainerForID(text(params, "driveId"));
    if (!container)
        return;
    auto gone = key(text(params, "path"));
    {
        MutexLock lock(m_mutex);
        if (auto drive = m_drives.find(container->drive()->driveID()); drive != m_drives.end())
            drive->second.statuses.erase(gone);
    }
    // Works on a copy of the list and writes it back only when an entry was removed, so deleting a
    // path that was not subscribed leaves the container as it is.
    auto paths = container->subscribedPaths();
    if (std::erase_if(paths, [&](const SubscribedPath& entry) { return entry.comparisonKey() == gone; }))
        container->setSubscribedPaths(std::move(paths));
    changed();
}

// Replaces the drive's set, so a missing or empty list clears it. The drive need not be mounted:
// the map is kept apart from m_drives, and only an empty id is refused.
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
                // With "/a/b" and "/ab" held, adding "/a" drops "/a/b" and keeps "/ab". The added
                // folder itself is spared, so adding it again changes nothing.
                std::erase_if(folders, [&](const std::string& held) { return held != added && isAtOrBelow(held, added); });
                folders.insert(added);
            }
        // Handled after the additions, so a folder named in both lists ends up removed.
        for (const auto& folder : list(params, "removed"))
            if (folder.is_string())
                folders.erase(key(folder.get<std::string>()));
    }
    changed();
}

std::optional<DKConnectedFoldersContainer::Folder> DKFinderSyncMirror::connectedFolderOf(const DKSyncDriveContainer& drive,
                                                                                    const nlohmann::json& folder)
{
    auto local = SubscribedPath::normalizedPath(text(folder, "localPath"));
    auto cloudPath = text(folder, "cloudPath");
    if (local.empty() || cloudPath.empty())
        return std::nullopt;
    return DKConnectedFoldersContainer::Folder{local, drive.pathWithMountPoint(cloudPath)};
}

// Replaces the drive's connected folders as a whole; an entry lacking either path is left out
// without affecting the others.
void DKFinderSyncMirror::finderSyncServiceDidReceiveConnectedFolders(const nlohmann::json& params)
{
    auto driveId = text(params, "driveId");
    auto drive = m_dataContainer.driveContainerForID(driveId);
    if (!drive)
        return;  // the volume path cannot be formed without the drive
    std::vector<DKConnectedFoldersContainer::Folder> folders;
    for (const auto& entry : list(params, "connectedFolders"))
        if (auto folder = connectedFolderOf(*drive, entry))
            folders.push_back(std::move(*folder));
    m_connectedFolders.setConnectedFolders(driveId, std::move(folders));
    changed();
}

void DKFinderSyncMirror::finderSyncServiceDidReceiveConnectedFoldersChanges(const nlohmann::json& params)
{
    auto driveId = text(params, "driveId");
    auto drive = m_dataContainer.driveContainerForID(driveId);
    if (!drive)
        return;
    // Removals come first, so a local folder named in both lists ends up connected, with the cloud
    // folder of its new entry. A removal needs only the local path.
    for (const auto& entry : list(params, "removedConnectedFolders"))
        m_connectedFolders.removeConnectedFolder(driveId, SubscribedPath::normalizedPath(text(entry, "localPath")));
    for (const auto& entry : list(params, "addedConnectedFolders"))
        if (auto folder = connectedFolderOf(*drive, entry))
            m_connectedFolders.addConnectedFolder(driveId, std::move(*folder));
    changed();
}

// Both sets are replaced together from one delivery; a list that is missing empties its set.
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

// Touches the skipped set only. An excluded path stays until a new skipped-files delivery replaces
// that set or its drive leaves the list.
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

// One batch may mix drives: items of an unknown drive are passed over and the rest still apply.
// The handler then runs once for the whole batch, and not at all when no item matched a drive.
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
                // badgeForPath tests the skipped set before the uploads, so an entry left here
                // would keep the error badge showing over the upload badge.
                state.skipped.erase(path);
                continue;
            }
            state.uploads.erase(path);
            // Excluded takes precedence: an item carrying both flags goes into the excluded set
            // only. With neither flag the item just leaves the uploads.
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

// A pack that is not an object becomes an empty one, which brings the English labels back instead
// of keeping the previous pack.
void DKFinderSyncMirror::finderSyncServiceDidReceiveLanguagePack(const nlohmann::json& pack)
{
    {
        MutexLock lock(m_mutex);
        m_languagePack = pack.is_object() ? pack : nlohmann::json::object();
    }
    changed();
}

// The badge leads to its label key, and the key to the pack's text. For "checkIconBadge" the key
// is "statusCheck"; if the pack has no string there, the result is "Synced for offline access". An
// identifier without a row yields an empty label before the pack is looked at.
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

// Only an entry for exactly this path counts, whatever its status; a subscribed folder above it
// does not, which is the question isSubscribedAtOrAbove answers.
bool DKFinderSyncMirror::isSubscribedPath(const std::string& driveId, const std::string& cloudPath) const
{
    auto container = m_dataContainer.driveContainerForID(driveId);
    if (!container)
        return false;
    auto wanted = key(cloudPath);
    for (const auto& entry : container->subscribedPaths())
        if (entry.comparisonKey() == wanted)
            return true;
    return false;
}

bool DKFinderSyncMirror::hasSubscriptions(const std::string& driveId) const
{
    auto container = m_dataContainer.driveContainerForID(driveId);
    return container && container->hasSubscriptions();
}

// Unlike labelForBadge there is no English fallback, so a caller must supply its own text when
// this comes back empty.
std::string DKFinderSyncMirror::languageText(const std::string& textKey) const
{
    MutexLock lock(m_mutex);
    auto text = m_languagePack.find(textKey);
    return text != m_languagePack.end() && text->is_string() ? text->get<std::string>() : std::string();
}
