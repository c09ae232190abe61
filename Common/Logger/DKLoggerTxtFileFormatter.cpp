#include "Common/Logger/DKLoggerTxtFileFormatter.h"

#include <filesystem>

#include "Common/Logger/FileLogging/LogTimeFormat.h"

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

std::optional<std::string> DKLoggerTxtFileFormatter::formatLogMessage(const LogMessageRecord& record)
{
    std::string fileName = std::filesystem::path(record.file).stem().string();
    return formatLogTime(record.timestamp, "%Y-%m-%d %H:%M:%S", LogTimeZone::local, ':') + " [" +
           NSStringFromLogFlag(record.flag) + "] " + record.message + " | (" + fileName + ":" +
           std::to_string(record.line) + ">" + record.function + ")";
}
