// The key under which a sub-bucket merges aggregatable events: local reads by path, entry id and
// application; missing files by path; skipped files by drive.
#pragma once

#include <compare>
#include <optional>
#include <string>

// Value type; ordered so that it can key a map.
struct AggregateKey {
    enum class Case { localReadEvent = 0, fileMissingEvent = 1, fileSkippedEvent = 2 };
    Case kind = Case::localReadEvent;
    std::string text;                    // path, or the drive id for fileSkippedEvent
    std::optional<std::string> entryId;  // localReadEvent only
    std::string appName;                 // localReadEvent only

    static AggregateKey localRead(std::string path, std::optional<std::string> entryId, std::string appName)
    {
        return {Case::localReadEvent, std::move(path), std::move(entryId), std::move(appName)};
    }
    static AggregateKey fileMissing(std::string path) { return {Case::fileMissingEvent, std::move(path), {}, {}}; }
    static AggregateKey fileSkipped(std::string driveId) { return {Case::fileSkippedEvent, std::move(driveId), {}, {}}; }

    auto operator<=>(const AggregateKey&) const = default;
    bool operator==(const AggregateKey&) const = default;
};
