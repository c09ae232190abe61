// A drive leaves the engine, "remove_drive" with "wipe": whether its unsynced files go too.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Common/Models/Drive.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncRemoveDriveAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncRemoveDriveAction(const Drive& drive, bool wipeUnsyncedFiles)
        : m_drive(drive), m_wipeUnsyncedFiles(wipeUnsyncedFiles)
    {
    }

    std::string method() const override { return "remove_drive"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_drive.driveID()}, {"wipe", m_wipeUnsyncedFiles}};
    }
    const auto& drive() const { return m_drive; }
    const auto& wipeUnsyncedFiles() const { return m_wipeUnsyncedFiles; }

private:
    // Set once in the constructor.
    const Drive m_drive;
    const bool m_wipeUnsyncedFiles;
};
