// A drive for the engine, "add_drive": its id, offline path, user name (every "@" as "_"), actual domain (the
// domain when the drive has none: the engine syncs nothing for a drive without one), access token and the
// folder for its unsynced content.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"

// Value object, built for one call: immutable after construction.
class DKDesktopSyncAddDriveAction final : public DKDesktopSyncAction {
public:
    DKDesktopSyncAddDriveAction(const Drive& drive, const Token& token, std::string unsyncedContentLocation)
        : m_drive(drive), m_token(token), m_unsyncedContentLocation(std::move(unsyncedContentLocation))
    {
    }

    std::string method() const override { return "add_drive"; }
    nlohmann::json params() const override
    {
        std::string user = m_drive.username;
        std::replace(user.begin(), user.end(), '@', '_');
        return {{"drive_id", m_drive.driveID()},
                {"offline_path", m_drive.offlinePath},
                {"user", user},
                {"domain", m_drive.actualDomainURLString.empty() ? m_drive.domainURLString : m_drive.actualDomainURLString},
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
