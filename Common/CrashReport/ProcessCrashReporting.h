// Starts the crash-report client of one of our programs: the application, a file-system daemon, or the
// file manager's module. Each reads the crash-report configuration the application publishes in the
// shared app-group suite, keeps its own last-sent dates and destination setting in its own defaults and
// its unsent reports in a folder of its own under the application-support folder.
#pragma once

#include <filesystem>
#include <string>

#include "Common/Logger/CrashReport/CrashReportInstance.h"

// Thread-safe: all methods.
class ProcessCrashReporting {
public:
    enum class Program {
        // The application and the daemons: their crashes are caught and reported at their next start, and
        // they answer the simulate-crash request (not in release builds).
        application,
        fileSystemDaemon,
        // The module runs inside the file manager's own process, whose crashes are not ours: it reports
        // its loggers' error lines only.
        fileManagerModule,
    };

    // Starts the process's client once (CrashReportInstance::start); the reporter itself starts with the
    // first configuration the application published.
    static void start(Program program);

    // What start() hands the client, for the program.
    static CrashReportEnvironment environment(Program program);
    // The program's name (in fingerprints), the suite of its own defaults and its reports folder.
    static std::string processName(Program program);
    static std::string standardSuiteName(Program program);
    static std::filesystem::path reportsFolder(Program program);
};
