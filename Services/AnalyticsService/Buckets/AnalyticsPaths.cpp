/*
 * Builds the analytics paths from a given events folder by joining names, without touching the
 * disk; creating folders is left to the callers. Writers and readers both get their paths here, so
 * a changed name would leave files already stored unfound.
 */
#include "Services/AnalyticsService/Buckets/AnalyticsPaths.h"

#include "Platform/Paths/ApplicationSupportPaths.h"

std::optional<std::filesystem::path> AnalyticsPaths::defaultEventsFolder()
{
    auto support = ApplicationSupportPaths::supportFolder();
    if (!support)
        return std::nullopt;
    return *support / "data" / "events";
}

std::filesystem::path AnalyticsPaths::registryFile(const std::filesystem::path& eventsFolder)
{
    return eventsFolder / "registry.archive";
}

std::filesystem::path AnalyticsPaths::bucketsFolder(const std::filesystem::path& eventsFolder)
{
    return eventsFolder / "buckets";
}

std::filesystem::path AnalyticsPaths::archiveFile(const std::filesystem::path& eventsFolder, const BucketId& id)
{
    // Drive id X gives buckets/perDrive(driveId: "X").archive, which cannot collide with
    // general.archive in the same folder.
    return bucketsFolder(eventsFolder) / (id.text() + ".archive");
}

std::filesystem::path AnalyticsPaths::legacyGeneralArchiveFile(const std::filesystem::path& eventsFolder)
{
    return bucketsFolder(eventsFolder) / "general.archive";
}
