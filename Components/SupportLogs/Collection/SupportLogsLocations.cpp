#include "Components/SupportLogs/Collection/SupportLogsLocations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {
std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}
}

SupportLogsLocations SupportLogsLocations::fromWorkingDirectory(const OrvaneWorkingDirectory& workingDirectory)
{
    SupportLogsLocations locations;
    locations.supportFolder = workingDirectory.applicationSupportURL();
    std::filesystem::path home = homeFolder();
    if (!home.empty())
        locations.reportsFolder = home / "Library" / "Logs" / "DiagnosticReports";
    std::filesystem::path extension = workingDirectory.finderExtensionSandboxURL();
    if (!extension.empty())
        locations.finderExtensionLogsFolder = extension / "logs";
    return locations;
}
