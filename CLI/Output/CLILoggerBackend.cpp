#include "CLI/Output/CLILoggerBackend.h"

#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "CLI/Output/TerminalColors.h"

namespace {

bool debugVariableSet()
{
    const char* value = std::getenv(CLILoggerBackend::kDebugVariable);
    return value && std::strcmp(value, "1") == 0;
}

int syslogPriority(int level)
{
    switch (level) {
    case 600:
        return LOG_DEBUG;
    case 200:
        return LOG_ERR;
    case 100:
        return LOG_CRIT;
    default:
        return LOG_NOTICE;
    }
}

}  // namespace

CLILoggerBackend::CLILoggerBackend() : m_printsToStdErr(debugVariableSet())
{
    ::openlog("OrvaneDriveCLI", LOG_PID, LOG_USER);
}

std::string CLILoggerBackend::levelName(int level)
{
    switch (level) {
    case 100:
        return "CRITICAL";
    case 200:
        return "ERROR";
    case 300:
        return "WARNING";
    case 400:
        return "INFO";
    case 500:
        return "DEBUG";
    case 600:
        return "VERBOSE";
    default:
        return "OFF";
    }
}

std::string CLILoggerBackend::composeRecord(const std::string& message, int level, const nlohmann::json& params)
{
    std::string text = "[" + levelName(level) + "] " + message;
    if (!params.is_null())
        text += " params = " + params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text;
}

void CLILoggerBackend::logMessage(const std::string& message, int level, const nlohmann::json& params, const char*,
                                  const char*, int)
{
    std::string text = composeRecord(message, level, params);
    ::syslog(syslogPriority(level), "%s", text.c_str());
    if (m_printsToStdErr)
        StderrOutputStream::write("OrvaneDriveCLI " + text + "\n");
}
