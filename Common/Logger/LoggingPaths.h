// Where the log files of this machine's user live: the application-support folder and its "Logs"
// folder. Until the working-directory component is linked here, the same rule is applied locally:
// $ORVANE_DATA_HOME, else $XDG_DATA_HOME/Orvane, else ~/.local/share/Orvane.
#pragma once

#include <filesystem>

class LoggingPaths {
public:
    static std::filesystem::path applicationSupportFolder();
    // applicationSupportFolder()/"Logs" (not created here).
    static std::filesystem::path logsFolder();
    // logsFolder()/"OrvaneDriveUILogs": the application's main log and the legacy logs.
    static std::filesystem::path userInterfaceLogsFolder();
};
