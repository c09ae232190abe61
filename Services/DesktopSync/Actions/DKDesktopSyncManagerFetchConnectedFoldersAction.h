// The connected folders of a drive, "get_connected_folders": an object keyed by cloud path, each with "local_path".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncManagerFetchConnectedFoldersAction final : public DKDesktopSyncAction {
public:
    explicit DKDesktopSyncManagerFetchConnectedFoldersAction(std::string driveId) : m_driveId(std::move(driveId)) {}

    std::string method() const override { return "get_connected_folders"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_driveId}};
    }
    const auto& driveId() const { return m_driveId; }

private:
    // Set once in the constructor.
    const std::string m_driveId;
};
