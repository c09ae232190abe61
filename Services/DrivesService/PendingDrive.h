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
    // What a pending drive shows for its domain and user name until the user signs in: "Pending..." in
    // the user's language.
    static std::string pendingDomainText();

    std::string driveID;
    std::optional<std::string> inputUsername;
    std::string driveName;
    std::optional<std::string> inputDomainUrl;
    std::optional<std::string> cloudStartPath;
    bool requiresSSO = false;

    // The read-only drive view: the input domain, else the pending text (also as the user name); never
    // connected, no host.
    std::string domainUrl() const { return inputDomainUrl ? *inputDomainUrl : pendingDomainText(); }
    std::string username() const { return domainUrl(); }
    DriveStatus status() const { return DriveStatus::disconnected; }

    // "driveID", "inputUsername", "driveName", "inputDomainUrl", "cloudStartPath", "requiresSSO"; optional
    // values left out when absent.
    nlohmann::json toJson() const;
    // Fails when "driveID", "driveName" or "requiresSSO" is missing or of another kind; optional values of
    // another kind read as none.
    static Expected<PendingDrive> fromJson(const nlohmann::json& json);
};
