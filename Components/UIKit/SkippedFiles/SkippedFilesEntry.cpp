#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"

#include "Common/CloudPath/CloudPath.h"

namespace {

// Seconds from 1 January 1970 to 1 January 2001 (the scenario dates' reference).
constexpr std::chrono::seconds kReferenceDateOffset{978307200};

}  // namespace

std::optional<SkipSection> skipSectionFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0:
        return SkipSection::newSkips;
    case 1:
        return SkipSection::earlier;
    default:
        return std::nullopt;
    }
}

std::string SkippedFilesEntry::name() const { return CloudPath::lastComponent(path); }

Expected<SkippedFilesEntry> SkippedFilesEntry::decode(const nlohmann::json& json)
{
    try {
        SkippedFilesEntry entry;
        entry.reason = json.at("reason").get<int>();
        entry.path = json.at("path").get<std::string>();
        auto seconds = std::chrono::duration<double>(json.at("timestamp").get<double>());
        entry.timestamp = std::chrono::system_clock::time_point(
            kReferenceDateOffset + std::chrono::duration_cast<std::chrono::system_clock::duration>(seconds));
        const auto& drive = json.at("drive");
        entry.driveId = drive.at("driveUUID").get<std::string>();
        entry.driveName = drive.at("driveName").get<std::string>();
        const auto& origin = json.at("origin");
        entry.origin.isOnline = origin.at("isOnline").get<bool>();
        entry.origin.locationId = origin.at("locationId").get<std::int64_t>();
        return entry;
    } catch (const nlohmann::json::exception& error) {
        return makeUnexpected(Error::make("com.orvane.skippedFiles.coding", 1, error.what()));
    }
}
