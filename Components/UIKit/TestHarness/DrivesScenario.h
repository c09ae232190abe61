// The test scenario's drives ("drivesScenario"): the configured drives in display order, each in the
// drive's JSON form with its mount flag ("drives"); the drives that wait for a sign-in ("pendingDrives":
// "driveID", "driveName" and optionally "domain"); the files of a drive not yet uploaded ("pendingUploads":
// drive UUID to a count); the hosts and connected folders of each drive ("hosts", "connectedFolders":
// drive UUID to a list); whether refreshing the hosts fails ("shouldHostRefreshFail"); the seconds a
// connect and a disconnect take ("connectingDelay", "disconnectingDelay"); and whether a disconnect fails
// ("shouldForceEject"). The harness adds, each optional: "unsyncedFiles" (the count of every drive
// without a "pendingUploads" entry), "advanced" (the world of a drive's advanced window) and "steps"
// (timed changes of the hosts).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Components/UIKit/TestHarness/ScenarioSteps.h"
#include "Platform/Error.h"

// Immutable value; shared as std::shared_ptr<const DrivesScenario>. The drives are the scenario's own
// objects: whoever changes one (a mount flag) copies it first.
struct DrivesScenario {
    static constexpr double kLongestDelaySeconds = 3600;

    struct PendingDrive {
        std::string driveID;
        std::string driveName;
        std::string domain;  // as typed; may be empty
    };

    std::vector<std::shared_ptr<const Drive>> drives;
    std::vector<PendingDrive> pendingDrives;
    std::map<std::string, std::int64_t> pendingUploads;
    nlohmann::json hosts = nlohmann::json::object();             // drive UUID -> list of host entries
    nlohmann::json connectedFolders = nlohmann::json::object();  // drive UUID -> list of connected folders
    bool shouldHostRefreshFail = false;
    std::chrono::milliseconds connectingDelay{0};
    std::chrono::milliseconds disconnectingDelay{0};
    bool shouldForceEject = false;
    std::int64_t unsyncedFiles = 0;
    nlohmann::json advanced;  // none: the advanced window's default world
    std::vector<ScenarioStep> steps;

    // The nine keys required; a drive or a pending drive that does not decode rejects it. A delay outside
    // 0 to 3600 s is logged and taken as none; steps that are not well formed are left out (and logged).
    static Expected<DrivesScenario> decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    // No drive (the windows' screenshots of an empty scenario show no drive), no delay, nothing fails.
    // One object for the process.
    static const std::shared_ptr<const DrivesScenario>& defaultScenario();

private:
    // As read, for encoding.
    nlohmann::json m_document = nlohmann::json::object();
};
