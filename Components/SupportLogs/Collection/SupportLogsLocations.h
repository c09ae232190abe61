// The folders that support-log collection reads: the application-support folder (with its "Logs" and
// "data" folders), the system's crash and hang reports and the file-manager extension's logs.
#pragma once

#include <filesystem>

#include "Common/WorkingDirectory/OrvaneWorkingDirectory.h"

struct SupportLogsLocations {
    std::filesystem::path supportFolder;              // the application-support folder
    std::filesystem::path reportsFolder;              // crash, hang and diagnostic reports of the system
    std::filesystem::path finderExtensionLogsFolder;  // the file-manager extension's "logs" folder

    // The places of this user: the working directory's support folder, <home>/Library/Logs/
    // DiagnosticReports and the "logs" folder of the extension's support folder.
    static SupportLogsLocations fromWorkingDirectory(const OrvaneWorkingDirectory& workingDirectory);

    std::filesystem::path logsFolder() const { return supportFolder / "Logs"; }
    std::filesystem::path dataFolder() const { return supportFolder / "data"; }
};
