// The line format of the rotated diagnostic logs:
// "yyyy-MM-dd HH:mm:ss:SSS [Kind] message | (file:line>function)".
#pragma once

#include "Common/Logger/FileLogging/LogFormatter.h"

// Thread-safe: no mutable state.
class DKLoggerTxtFileFormatter : public LogFormatter {
public:
    std::optional<std::string> formatLogMessage(const LogMessageRecord& record) override;
    // "Warning", "Info", "Debug", "Verbose"; every other kind (error included) "Error".
    static std::string NSStringFromLogFlag(LogFlag flag);
};
