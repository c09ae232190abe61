// A connected folder ends, "unregister_connected_folder", optionally with its cloud folder.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncManagerRemoveConnectedFolderAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncManagerRemoveConnectedFolderAction(std::string driveId, std::string localPath, bool removeCloudFolder)
        : m_driveId(std::move(driveId)), m_localPath(std::move(localPath)), m_removeCloudFolder(removeCloudFolder)
    {
    }

    std::string method() const override { return "unregister_connected_folder"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_driveId}, {"local_path", m_localPath}, {"remove_cloud_folder", m_removeCloudFolder}};
    }
    const auto& driveId() const { return m_driveId; }
    const auto& localPath() const { return m_localPath; }
    const auto& removeCloudFolder() const { return m_removeCloudFolder; }

private:
    // Set once in the constructor.
    const std::string m_driveId;
    const std::string m_localPath;
    const bool m_removeCloudFolder;
};
