// A configured drive whose user has not signed in yet (from the administrator's setup file or the
// command-line tool), and its JSON coding, which is also how the pending drives are kept on disk.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const PendingDrive>.
struct PendingDrive {
    static constexpr const char* kErrorDomain = "com.orvane.pendingDrive.coding";
    static constexpr const char* kPendingDomainText = "Pending...";

    std::string driveID;
    std::optional<std::string> inputUsername;
    std::string driveName;
    std::optional<std::string> inputDomainUrl;
    std::optional<std::string> cloudStartPath;
    bool requiresSSO = false;

    // The read-only drive view: the input domain, else "Pending..." (also as the user name); never
    // connected, no host.
    std::string domainUrl() const { return inputDomainUrl.value_or(kPendingDomainText); }
    std::string username() const { return domainUrl(); }
    DriveStatus status() const { return DriveStatus::disconnected; }

    // "driveID", "inputUsername", "driveName", "inputDomainUrl", "cloudStartPath", "requiresSSO"; optional
    // values left out when absent.
    nlohmann::json toJson() const;
    // Fails when "driveID", "driveName" or "requiresSSO" is missing or of another kind; optional values of
    // another kind read as none.
    static Expected<PendingDrive> fromJson(const nlohmann::json& json);
};
