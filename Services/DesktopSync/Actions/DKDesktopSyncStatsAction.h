// The engine's statistics of one drive, "stats": an object keyed by metric name when it has them, kept
// whole as the settings of the drive's device metrics.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncStatsAction final : public DKDesktopSyncAction {
public:
    explicit DKDesktopSyncStatsAction(const Drive& drive) : m_drive(drive) {}

    std::string method() const override { return "stats"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_drive.driveID()}};
    }
    const auto& drive() const { return m_drive; }

private:
    // Set once in the constructor.
    const Drive m_drive;
};
