/*
 * Tracks which folders of one drive are marked as synced and reports only the changes.
 * detectSyncedFolder() updates m_container from one response header, reset() empties it for the
 * drive, and both report through populatePaths(). The container changes before the report goes
 * out, and a failed call is logged without undoing that change.
 */
#include "FileSystem/Networking/DKVortiqSyncedDetector.h"

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"
#include "Common/Logger/Logger.h"

DKVortiqSyncedDetector::DKVortiqSyncedDetector(std::shared_ptr<OrvaneDriveClient> client, Enabled enabled,
                                               std::string driveId)
    : m_client(std::move(client)), m_enabled(std::move(enabled)), m_driveId(std::move(driveId))
{
}

void DKVortiqSyncedDetector::detectSyncedFolder(const std::string& path, const URLResponse& response)
{
    if (!m_enabled || !m_enabled())
        return;
    if (response.value("X-Vortiq-Content-Source") == "synced") {
        // A path the container already counts as under a synced folder is neither added nor
        // reported. The report also needs addSyncedFolder() to return true.
        if (!m_container.isUnderSyncedFolder(path, m_driveId) && m_container.addSyncedFolder(path, m_driveId))
            populatePaths({path}, Operation::added);
        return;
    }
    // What is removed and reported is the folder the container returns for the path, not the path
    // as given.
    if (auto folder = m_container.syncedFolderForPath(path, m_driveId))
        if (m_container.removeSyncedFolder(*folder, m_driveId))
            populatePaths({*folder}, Operation::removed);
}

nlohmann::json DKVortiqSyncedDetector::params(const std::string& driveId, const std::vector<std::string>& paths,
                                              Operation operation)
{
    nlohmann::json params{{"driveId", driveId}};
    params[operation == Operation::added ? "added" : "removed"] = paths;
    return params;
}

void DKVortiqSyncedDetector::populatePaths(const std::vector<std::string>& paths, Operation operation) const
{
    if (paths.empty() || !m_client)
        return;
    // Both callbacks keep a copy for their log entry, so they do not need the detector to be
    // alive.
    auto sent = params(m_driveId, paths, operation);
    m_client->callMethod(
        "drives_update_vortiq_synced_folders", sent,
        [sent](const nlohmann::json&) { Logger::sharedLogger()->debug("Succesfully populated synced folder changes", sent); },
        [sent](const Error&) { Logger::sharedLogger()->error("Error populating synced folder changes", sent); });
}

void DKVortiqSyncedDetector::reset()
{
    // The list must be read before the removal, or nothing would be left to report. When it is
    // empty, populatePaths() sends nothing.
    auto folders = m_container.syncedFoldersForDriveId(m_driveId);
    m_container.removeAllSyncedFolders(m_driveId);
    populatePaths(folders, Operation::removed);
}
