/*
 * Turns one log record into one line of text: the local time, then the level tag, then the
 * message.
 */
#include "Common/Logger/OrvaneLogFormatter.h"

#include "Common/Logger/FileLogging/LogTimeFormat.h"
#include "Common/Logger/LogLineText.h"

const char* OrvaneLogFormatter::tagForFlag(LogFlag flag)
{
    switch (flag) {
    case LogFlag::error: return "[Error]";
    case LogFlag::warning: return "[Warn]";
    case LogFlag::info: return "[INFO]";
    case LogFlag::debug: return "[DEBUG]";
    case LogFlag::verbose: return "[VERBOSE]";
    }
    // Reached by a flag value that no case above names; such a record is tagged like a verbose
    // one.
    return "[VERBOSE]";
}

// One record, one line: control characters in the message are written out.
std::optional<std::string> OrvaneLogFormatter::formatLogMessage(const LogMessageRecord& record)
{
    return "[" + formatLogTime(record.timestamp, "%Y/%m/%d %H:%M:%S", LogTimeZone::local, ':') + "] " +
           tagForFlag(record.flag) + " " + logLineText(record.message) + "\n";
}
