/*
 * Derives the source folders from the working directory and the user's home.
 */
#include "Components/SupportLogs/Collection/SupportLogsLocations.h"

#include <cstdlib>

#include "Platform/Paths/HomeFolder.h"

namespace {
}

SupportLogsLocations SupportLogsLocations::fromWorkingDirectory(const OrvaneWorkingDirectory& workingDirectory)
{
    SupportLogsLocations locations;
    locations.supportFolder = workingDirectory.applicationSupportURL();
    std::filesystem::path home = HomeFolder::path();
    // An unknown home leaves the reports folder empty, which commonSet takes as a sign to skip it;
    // joining would give a relative path. The extension folder below follows the same rule.
    if (!home.empty())
        locations.reportsFolder = home / "Library" / "Logs" / "DiagnosticReports";
    std::filesystem::path extension = workingDirectory.finderExtensionSandboxURL();
    if (!extension.empty())
        locations.finderExtensionLogsFolder = extension / "logs";
    return locations;
}
