// Where analytics keeps its files: "<events folder>/registry.archive" and one archive per bucket in
// "<events folder>/buckets/". The events folder is "<application support>/data/events".
#pragma once

#include <filesystem>
#include <optional>

#include "Services/AnalyticsService/Buckets/BucketId.h"

// Stateless helpers.
class AnalyticsPaths {
public:
    // The application's events folder; none when the application-support folder is unknown.
    static std::optional<std::filesystem::path> defaultEventsFolder();
    static std::filesystem::path registryFile(const std::filesystem::path& eventsFolder);
    static std::filesystem::path bucketsFolder(const std::filesystem::path& eventsFolder);
    // "<buckets folder>/<bucket id text>.archive"; only for ids whose drive id is UUID-shaped.
    static std::filesystem::path archiveFile(const std::filesystem::path& eventsFolder, const BucketId& id);
    // The file of the general events' bucket that older releases kept.
    static std::filesystem::path legacyGeneralArchiveFile(const std::filesystem::path& eventsFolder);
};
