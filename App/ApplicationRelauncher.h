// Starts the application again after this process has ended: a detached shell runs a fixed script that
// waits (bounded) until the old process is gone, then executes the program. The program's path and its
// arguments travel as arguments of that script, never as text of a shell line, so no character in them
// can change the command. A restart that comes before the URLs the program was started with were
// handled passes them on, so the new process handles them. The new process learns which process it
// replaces (ORVANE_RELAUNCHED_FROM), so that it waits for that one's instance lock instead of taking it for
// a running application.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// Stateless. Thread-safe: all methods.
class ApplicationRelauncher {
public:
    // The process id of the process a relaunched program replaces, in its environment.
    static constexpr const char* kRelaunchedFromVariable = "ORVANE_RELAUNCHED_FROM";

    // The script: $1 is the process to wait for (at most 100 steps of a tenth of a second: a parent that
    // never reaps the old process must not hold the new one back for good), the rest the program and its
    // arguments.
    static constexpr const char* kScript =
        "i=0; while [ \"$i\" -lt 100 ] && kill -0 \"$1\" 2>/dev/null; do sleep 0.1; i=$((i+1)); done; shift; exec \"$@\"";

    // The arguments a restart passes on: the program's own, then the URLs not handled yet.
    static std::vector<std::string> restartArguments(const std::vector<std::string>& arguments,
                                                     const std::vector<std::string>& pendingURLs);
    // The argument vector of "/bin/sh" for the relaunch (its first element is the name the shell gets).
    static std::vector<std::string> shellArguments(pid_t waitFor, const std::filesystem::path& program,
                                                   const std::vector<std::string>& arguments);
    // Starts the shell in a session of its own, with no signal blocked, and does not wait for it. False
    // when it could not be started (refused for a pid <= 0 or an empty program).
    static bool relaunch(pid_t waitFor, const std::filesystem::path& program, const std::vector<std::string>& arguments);
};
