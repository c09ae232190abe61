#include "Common/Logger/LoggingPaths.h"

#include <cstdlib>

std::filesystem::path LoggingPaths::applicationSupportFolder()
{
    if (const char* home = std::getenv("ORVANE_DATA_HOME"); home && *home)
        return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "Orvane";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "Orvane";
}

std::filesystem::path LoggingPaths::logsFolder() { return applicationSupportFolder() / "Logs"; }

std::filesystem::path LoggingPaths::userInterfaceLogsFolder() { return logsFolder() / "OrvaneDriveUILogs"; }
