#include "Common/Logger/OrvaneLogFormatter.h"

#include "Common/Logger/FileLogging/LogTimeFormat.h"

const char* OrvaneLogFormatter::tagForFlag(LogFlag flag)
{
    switch (flag) {
    case LogFlag::error: return "[Error]";
    case LogFlag::warning: return "[Warn]";
    case LogFlag::info: return "[INFO]";
    case LogFlag::debug: return "[DEBUG]";
    case LogFlag::verbose: return "[VERBOSE]";
    }
    return "[VERBOSE]";
}

std::optional<std::string> OrvaneLogFormatter::formatLogMessage(const LogMessageRecord& record)
{
    return "[" + formatLogTime(record.timestamp, "%Y/%m/%d %H:%M:%S", LogTimeZone::local, ':') + "] " +
           tagForFlag(record.flag) + " " + record.message + "\n";
}
