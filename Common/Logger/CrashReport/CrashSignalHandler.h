// The process-wide crash handlers: on a fatal signal they write one report file into the pending folder
// and let the signal end the process. Everything the handler touches is prepared beforehand, and the
// handler itself uses only async-signal-safe calls (open, write, close, rename, clock_gettime,
// backtrace_symbols_fd, sigaction, raise).
#pragma once

#include <filesystem>
#include <string>

class CrashSignalHandler {
public:
    // Installs the handlers once per process; reports go into pendingFolder (created here).
    static void install(const std::filesystem::path& pendingFolder, unsigned maxBreadcrumbs);
    static bool isInstalled();
    // The one-line JSON written under "scope" in every report from now on.
    static void setScopeText(const std::string& text);
    static void addBreadcrumb(const std::string& message);
};
