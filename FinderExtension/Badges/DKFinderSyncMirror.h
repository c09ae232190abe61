// What the extension knows of the application, in memory, fed by the service's delegate operations: the
// mounted drives with their subscribed paths in the data container (one drive container per drive,
// rebuilt with every drives list), the URL badged per path in the badge container, and beside them, per
// drive, the sync statuses, the uploads in progress, the skipped and excluded files, the connected folders
// and the folders whose content comes from an on-premises appliance. Every badge is decided from these
// alone: no request to the application is made per item.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/FinderSync/DKFinderSyncBadgeContainer.h"
#include "Common/FinderSync/DKFinderSyncDataContainer.h"
#include "FinderExtension/Badges/DKConnectedFoldersContainer.h"
#include "FinderExtension/Service/DKFinderSyncServiceDelegate.h"
#include "Platform/Dispatch/Mutex.h"

class DKFinderSyncService;

// Thread-safe: all methods; the containers guard themselves, m_mutex guards the other mirrors; the change
// handler and the service are called without it.
class DKFinderSyncMirror : public DKFinderSyncServiceDelegate {
public:
    struct DriveInfo {
        std::string driveId;
        std::string driveName;
        std::string mountPoint;
        std::string cloudStartPath;
        // The keys of the drive user's entry in the cloud configurations: the drive's actual domain (its
        // domain when it has none) and the user id as decimal text ("" when unknown).
        std::string configurationDomain;
        std::string userId;
        // The drive's container in the data container: its subscribed paths and the path conversions.
        std::shared_ptr<DKSyncDriveContainer> container;
    };

    // service: asked for each drive's subscribed paths, statuses, connected folders and appliance-synced
    // folders when the drives arrive.
    explicit DKFinderSyncMirror(std::weak_ptr<DKFinderSyncService> service);

    // Called (without a lock, on the delivering thread) after every change that may move a badge.
    void setChangeHandler(std::function<void()> handler);

    // The badge of the item at the absolute path; none for items whose badge is never touched
    // (".fuse_hidden*" files and anything under a ".work" folder).
    std::optional<std::string> badgeForPath(const std::string& path) const;
    // The drive whose mount point leads the path (the first such drive of the drives list).
    std::optional<DriveInfo> driveForPath(const std::string& path) const;
    std::optional<DriveInfo> driveForID(const std::string& driveId) const;
    // The item's path in the drive's cloud namespace (the cloud start path and the path below the mount point).
    static std::string cloudPathFor(const DriveInfo& drive, const std::string& path);
    // The drives of the last drives list, each with its subscribed paths.
    const DKFinderSyncDataContainer& dataContainer() const { return m_dataContainer; }
    // The URL the file manager showed for each badged path; the module fills it and forgets a folder's
    // children when the folder is no longer shown.
    DKFinderSyncBadgeContainer& badgeContainer() { return m_badgeContainer; }
    // The drives' connected folders, each with its folder on the drive's volume.
    const DKConnectedFoldersContainer& connectedFolders() const { return m_connectedFolders; }
    // The cloud configurations of the drives' users as the application last sent them:
    // domain -> user id (decimal text) -> key -> value.
    nlohmann::json cloudConfiguration() const;
    // Whether connected folders are offered to the drive's user: true without a configuration entry for
    // the user (or its domain), else its "connectedFoldersEnabled" (missing: false).
    bool isConnectedFoldersEnabledForDrive(const DriveInfo& drive) const;
    // True unless some user of some domain has "connectedFoldersEnabled" true (also true before any
    // configuration arrived).
    bool isConnectedFoldersDisabledForAllDrives() const;
    bool isAnyDriveMounted() const { return m_dataContainer.isAnyDriveMounted(); }
    // The sync status the drive's offline mirror gives the cloud path (0 when none applies).
    int calculatedStatusForPath(const std::string& driveId, const std::string& cloudPath) const;
    bool isSubscribedPath(const std::string& driveId, const std::string& cloudPath) const;
    bool hasSubscriptions(const std::string& driveId) const;
    // The language pack's text under the key, or "".
    std::string languageText(const std::string& key) const;
    bool isSubscribedAtOrAbove(const std::string& driveId, const std::string& cloudPath) const;
    // Whether an appliance-synced folder of the item's drive is the item or lies above it (whole path
    // components, without regard to case); never for the drive's start folder itself.
    bool isUnderSyncedFolder(const std::string& path) const;
    std::vector<std::string> mountPoints() const;

    // DKFinderSyncServiceDelegate
    void finderSyncServiceDidReceiveMountedDrives(const nlohmann::json& drives) override;
    void finderSyncServiceDidReceiveSubscribedPaths(const nlohmann::json& params) override;
    void finderSyncServiceDidReceiveSyncPathStatuses(const nlohmann::json& params) override;
    void finderSyncServiceDidReceiveConnectedFolders(const nlohmann::json& params) override;
    void finderSyncServiceDidReceiveConnectedFoldersChanges(const nlohmann::json& params) override;
    void finderSyncServiceDidReceiveSkippedFiles(const nlohmann::json& params) override;
    void finderSyncServiceDidRemoveSkippedFiles(const nlohmann::json& params) override;
    void finderSyncServiceDidStartUpload(const nlohmann::json& items) override;
    void finderSyncServiceDidFinishUpload(const nlohmann::json& items) override;
    void finderSyncServiceDidReceiveLanguagePack(const nlohmann::json& pack) override;
    void finderSyncServiceDidReceiveCloudConfiguration(const nlohmann::json& configuration) override;
    void finderSyncServiceDidReceivePathMoved(const nlohmann::json& params) override;
    void finderSyncServiceDidReceivePathDeleted(const nlohmann::json& params) override;
    void finderSyncServiceDidReceiveVortiqSyncedFolders(const nlohmann::json& params) override;
    void finderSyncServiceDidUpdateVortiqSyncedFolders(const nlohmann::json& params) override;

    // The label of a badge: the language pack's text, else the English one.
    std::string labelForBadge(const std::string& badge) const;

private:
    // What a drive has beyond its drive container. Keys: comparison keys of cloud paths (lower-cased,
    // precomposed).
    struct DriveState {
        std::map<std::string, int> statuses;
        std::set<std::string> uploads;
        std::set<std::string> skipped;
        std::set<std::string> excluded;
    };
    void changed();
    // A connected folder of the application's dictionary {"localPath", "cloudPath"} with its folder on the
    // drive's volume; none when either path is missing.
    static std::optional<DKConnectedFoldersContainer::Folder> connectedFolderOf(const DKSyncDriveContainer& drive,
                                                                               const nlohmann::json& folder);
    bool isUnderSyncedFolderLocked(const DriveInfo& drive, const std::string& cloudKey) const REQUIRES(m_mutex);
    void handleUploads(const nlohmann::json& items, bool started);

    const std::weak_ptr<DKFinderSyncService> m_service;
    DKFinderSyncDataContainer m_dataContainer;
    DKFinderSyncBadgeContainer m_badgeContainer;
    DKConnectedFoldersContainer m_connectedFolders;
    mutable Mutex m_mutex;
    // Drive id -> its state; an entry for every drive of the data container.
    std::map<std::string, DriveState> m_drives GUARDED_BY(m_mutex);
    // Drive id -> comparison keys of its appliance-synced folders (cloud paths). Kept apart from the
    // drives: a new drives dictionary leaves them until the drive's own load replaces them.
    std::map<std::string, std::set<std::string>> m_vortiqSyncedFolders GUARDED_BY(m_mutex);
    nlohmann::json m_languagePack GUARDED_BY(m_mutex) = nlohmann::json::object();
    nlohmann::json m_cloudConfiguration GUARDED_BY(m_mutex) = nlohmann::json::object();
    std::function<void()> m_changeHandler GUARDED_BY(m_mutex);
};
