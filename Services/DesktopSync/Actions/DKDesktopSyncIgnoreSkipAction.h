// Skipped paths the user gave up on, "ignore_skip" with the caller's entries under "paths".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncIgnoreSkipAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncIgnoreSkipAction(std::string driveId, nlohmann::json entries)
        : m_driveId(std::move(driveId)), m_entries(std::move(entries))
    {
    }

    std::string method() const override { return "ignore_skip"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_driveId}, {"paths", m_entries.is_array() ? m_entries : nlohmann::json::array()}};
    }
    const auto& driveId() const { return m_driveId; }
    const auto& entries() const { return m_entries; }

private:
    // Set once in the constructor.
    const std::string m_driveId;
    const nlohmann::json m_entries;
};
