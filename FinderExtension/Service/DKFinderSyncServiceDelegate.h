// What the extension's service hands on from the application: replies of the loading calls and the
// application's notifications. Every operation arrives on the IPC client's callbacks queue, one at a time.
#pragma once

#include <nlohmann/json.hpp>

class DKFinderSyncService;

class DKFinderSyncServiceDelegate {
public:
    virtual ~DKFinderSyncServiceDelegate() = default;
    virtual void finderSyncServiceDidReceiveMountedDrives(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceiveSubscribedPaths(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceiveSyncPathStatuses(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceiveConnectedFolders(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceiveConnectedFoldersChanges(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceivePathMoved(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceivePathDeleted(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceiveSkippedFiles(const nlohmann::json&) {}
    virtual void finderSyncServiceDidRemoveSkippedFiles(const nlohmann::json&) {}
    virtual void finderSyncServiceDidStartUpload(const nlohmann::json&) {}
    virtual void finderSyncServiceDidFinishUpload(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceiveLanguagePack(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceiveCloudConfiguration(const nlohmann::json&) {}
    virtual void finderSyncServiceDidReceiveConnectionReachability(bool, const nlohmann::json&) {}
    // {"driveId", "folders"}: a drive's appliance-synced folders (cloud paths), all of them.
    virtual void finderSyncServiceDidReceiveVortiqSyncedFolders(const nlohmann::json&) {}
    // {"driveId", "added", "removed"}: the folders that became or stopped being appliance-synced.
    virtual void finderSyncServiceDidUpdateVortiqSyncedFolders(const nlohmann::json&) {}
};
