// The end of every command: print the result (text as one line, structures as pretty JSON) or report
// the failure (its message on standard error, red under the colour rule) and give the exit status.
#pragma once

#include "CLI/Executor/CLICommand.h"

// Stateless.
struct CommandRun {
    // 0 after printing the payload; 1 after reporting a printing failure.
    static int printResult(const CommandPayload& payload);
    // Writes the failure line to standard error and answers 1.
    static int reportFailure(const Error& error);
    // The failure line without its line feed.
    static std::string failureLine(const Error& error, bool colors);
};
