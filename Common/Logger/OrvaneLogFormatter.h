// The line format of the legacy user-interface log files: "[time] [TAG] message".
#pragma once

#include "Common/Logger/FileLogging/LogFormatter.h"

// Thread-safe: no mutable state.
class OrvaneLogFormatter : public LogFormatter {
public:
    // "[yyyy/MM/dd HH:mm:ss:SSS] <tag> <message>\n" in the current time zone.
    std::optional<std::string> formatLogMessage(const LogMessageRecord& record) override;
    // "[Error]", "[Warn]", "[INFO]", "[DEBUG]" or "[VERBOSE]".
    static const char* tagForFlag(LogFlag flag);
};
