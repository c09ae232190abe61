// The engine sends the statuses below a path again, "notify_path_status" (it answers with notifications).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncResendStatusesForPathAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncResendStatusesForPathAction(std::string path, std::string driveID)
        : m_path(std::move(path)), m_driveID(std::move(driveID))
    {
    }

    std::string method() const override { return "notify_path_status"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_driveID}, {"path", m_path}};
    }
    const auto& path() const { return m_path; }
    const auto& driveID() const { return m_driveID; }

private:
    // Set once in the constructor.
    const std::string m_path;
    const std::string m_driveID;
};
