// One skipped file as the skipped-files screen lists it, the two sections it is listed in, and where its
// transfer came from (a mounted drive's daemon, or an offline folder of the sync engine).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Components/Recents/TransferOrigin.h"  // the value type only (header-only use)
#include "Platform/Error.h"

// The screen's sections, by raw value.
enum class SkipSection : int { newSkips = 0, earlier = 1 };
// No section for any other raw value.
std::optional<SkipSection> skipSectionFromRawValue(int rawValue);


// Value type.
struct SkippedFilesEntry {
    int reason = 0;  // the skip reason, 0 to 17
    std::string path;  // in the drive; a folder's path ends with "/"
    std::chrono::system_clock::time_point timestamp;
    std::string driveId;
    std::string driveName;
    TransferOrigin origin;

    bool isFolder() const { return !path.empty() && path.back() == '/'; }
    // The last path component (a folder's without its "/").
    std::string name() const;

    bool operator==(const SkippedFilesEntry&) const = default;

    // The test scenario's form: "reason", "path", "timestamp" (seconds since 1 January 2001 UTC), "drive"
    // (a drive object: "driveUUID" and "driveName" are read) and "origin" ("isOnline", "locationId");
    // every key required.
    static Expected<SkippedFilesEntry> decode(const nlohmann::json& json);
};
