// Where the log files of this machine's user live: the "Logs" folder of the support folder that the
// working directory shares with every process (<application support>/"OrvaneConnect"/"Logs"), found
// through the platform's application-support rule so that the loggers and the working directory agree.
#pragma once

#include <filesystem>

// Stateless; thread-safe: all functions (they read the environment and the file system).
class LoggingPaths {
public:
    // <support folder>/"Logs" (not created here). A machine that gives no application-support folder at
    // all (no home folder) logs below the temporary folder instead.
    static std::filesystem::path logsFolder();
    // logsFolder()/"OrvaneDriveUILogs": the application's main log and the legacy logs.
    static std::filesystem::path userInterfaceLogsFolder();
};
