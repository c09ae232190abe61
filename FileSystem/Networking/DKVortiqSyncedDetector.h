// Watches one drive's folder listings for the appliance's "X-Vortiq-Content-Source": "synced" mark, keeps
// the drive's appliance-synced folders and tells the application which folders became or stopped being
// synced ("drives_update_vortiq_synced_folders"). Reset whenever the backend requests go to changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Models/DKVortiqSyncedContainer.h"
#include "Modules/Networking/URLLoading/URLRequest.h"

class OrvaneDriveClient;

// Thread-safe: the container guards each of its operations; listings may call from several threads.
class DKVortiqSyncedDetector {
public:
    enum class Operation : int { added = 0, removed = 1 };
    // Whether synced folders are shown at all (the launch context's showVortiqSyncedIcons).
    using Enabled = std::function<bool()>;

    // `client` may be null (nothing is sent).
    DKVortiqSyncedDetector(std::shared_ptr<OrvaneDriveClient> client, Enabled enabled, std::string driveId);

    // After a successful listing of `path`.
    void detectSyncedFolder(const std::string& path, const URLResponse& response);
    void populatePaths(const std::vector<std::string>& paths, Operation operation) const;
    // Forgets every synced folder of the drive and reports them as removed.
    void reset();

    const DKVortiqSyncedContainer& vortiqSyncedContainer() const { return m_container; }
    // {"driveId", "added" | "removed": paths}
    static nlohmann::json params(const std::string& driveId, const std::vector<std::string>& paths, Operation operation);

private:
    // Set once in the constructor.
    const std::shared_ptr<OrvaneDriveClient> m_client;
    const Enabled m_enabled;
    const std::string m_driveId;
    DKVortiqSyncedContainer m_container;
};
