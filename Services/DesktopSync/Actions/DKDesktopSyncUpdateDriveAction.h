// A drive the engine knows gets a new token or unsynced-content folder, "update_drive".
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncUpdateDriveAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncUpdateDriveAction(const Drive& drive, const Token& token, std::string unsyncedContentLocation)
        : m_drive(drive), m_token(token), m_unsyncedContentLocation(std::move(unsyncedContentLocation))
    {
    }

    std::string method() const override { return "update_drive"; }
    nlohmann::json params() const override
    {
        return {{"drive_id", m_drive.driveID()},
                {"oauth_token", m_token.accessToken},
                {"unsynced_content_location", m_unsyncedContentLocation}};
    }
    const auto& drive() const { return m_drive; }
    const auto& token() const { return m_token; }
    const auto& unsyncedContentLocation() const { return m_unsyncedContentLocation; }

private:
    // Set once in the constructor.
    const Drive m_drive;
    const Token m_token;
    const std::string m_unsyncedContentLocation;
};
