#include "Common/Logger/DKLoggerTxtFileFormatter.h"

#include <filesystem>

#include "Common/Logger/FileLogging/LogTimeFormat.h"
#include "Common/Logger/LogLineText.h"

std::string DKLoggerTxtFileFormatter::NSStringFromLogFlag(LogFlag flag)
{
    switch (flag) {
    case LogFlag::warning: return "Warning";
    case LogFlag::info: return "Info";
    case LogFlag::debug: return "Debug";
    case LogFlag::verbose: return "Verbose";
    default: return "Error";
    }
}

// One record, one line: control characters in the message and its parameters are written out.
std::optional<std::string> DKLoggerTxtFileFormatter::formatLogMessage(const LogMessageRecord& record)
{
    std::string fileName = std::filesystem::path(record.file).stem().string();
    return formatLogTime(record.timestamp, "%Y-%m-%d %H:%M:%S", LogTimeZone::local, ':') + " [" +
           NSStringFromLogFlag(record.flag) + "] " + logLineText(record.message) + " | (" + fileName + ":" +
           std::to_string(record.line) + ">" + record.function + ")";
}
