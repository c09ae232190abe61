// The tool's only log backend: each record goes to the system log (syslog, ident "OrvaneDriveCLI") and,
// with ORVANE_CLI_DEBUG=1, also to standard error. The tool writes no log files.
#pragma once

#include <string>

#include "Common/Logger/DKLoggerBackendProtocol.h"

// Thread: the loggers' queues, one record at a time per logger.
class CLILoggerBackend : public DKLoggerBackendProtocol {
public:
    static constexpr const char* kDebugVariable = "ORVANE_CLI_DEBUG";

    // Reads ORVANE_CLI_DEBUG once: only the exact value "1" turns the standard-error copy on.
    CLILoggerBackend();
    CLILoggerBackend(bool printsToStdErr) : m_printsToStdErr(printsToStdErr) {}

    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char* file,
                    const char* function, int line) override;

    // "[LEVEL] message" and " params = {...}" when parameters were given (an empty object included).
    static std::string composeRecord(const std::string& message, int level, const nlohmann::json& params);
    // "OFF", "CRITICAL", "ERROR", "WARNING", "INFO", "DEBUG", "VERBOSE".
    static std::string levelName(int level);
    bool printsToStdErr() const { return m_printsToStdErr; }

private:
    // Set once in the constructor.
    const bool m_printsToStdErr;
};
