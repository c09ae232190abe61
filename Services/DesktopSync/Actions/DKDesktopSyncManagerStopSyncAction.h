// The engine stops syncing a drive on a remote request, "stop_sync".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Common/Models/Drive.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncManagerStopSyncAction final : public DKDesktopSyncAction {
public:
    explicit DKDesktopSyncManagerStopSyncAction(const Drive& drive) : m_drive(drive) {}

    std::string method() const override { return "stop_sync"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_drive.driveID()}};
    }
    const auto& drive() const { return m_drive; }

private:
    // Set once in the constructor.
    const Drive m_drive;
};
