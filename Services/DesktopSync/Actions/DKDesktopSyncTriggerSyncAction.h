// The engine syncs a drive now, "trigger_sync".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncTriggerSyncAction final : public DKDesktopSyncAction {
public:
    explicit DKDesktopSyncTriggerSyncAction(std::string driveId) : m_driveId(std::move(driveId)) {}

    std::string method() const override { return "trigger_sync"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_driveId}};
    }
    const auto& driveId() const { return m_driveId; }

private:
    // Set once in the constructor.
    const std::string m_driveId;
};
