// A local folder synced both ways with a cloud folder, "register_connected_folder"; the engine refuses with an "error" member.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncManagerAddConnectedFolderAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncManagerAddConnectedFolderAction(std::string driveId, std::string localPath, std::string cloudPath, bool unregisterCloudSubfolders)
        : m_driveId(std::move(driveId)), m_localPath(std::move(localPath)), m_cloudPath(std::move(cloudPath)), m_unregisterCloudSubfolders(unregisterCloudSubfolders)
    {
    }

    std::string method() const override { return "register_connected_folder"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_driveId},
                {"local_path", m_localPath},
                {"cloud_path", m_cloudPath},
                {"unregister_cloud_subfolders", m_unregisterCloudSubfolders}};
    }
    const auto& driveId() const { return m_driveId; }
    const auto& localPath() const { return m_localPath; }
    const auto& cloudPath() const { return m_cloudPath; }
    const auto& unregisterCloudSubfolders() const { return m_unregisterCloudSubfolders; }

private:
    // Set once in the constructor.
    const std::string m_driveId;
    const std::string m_localPath;
    const std::string m_cloudPath;
    const bool m_unregisterCloudSubfolders;
};
