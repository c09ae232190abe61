// What a rotating file logger asks of its line formatter.
#pragma once

#include <optional>
#include <string>

#include "Common/Logger/FileLogging/LogMessageRecord.h"

class LogFormatter {
public:
    virtual ~LogFormatter() = default;
    // The text to write for the record (a line break is added when it does not end with one), or none to
    // leave the record out. Called on the file logger's queue.
    virtual std::optional<std::string> formatLogMessage(const LogMessageRecord& record) = 0;
};
