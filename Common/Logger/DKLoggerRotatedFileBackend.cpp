#include "Common/Logger/DKLoggerRotatedFileBackend.h"

#include <algorithm>

#include "Common/Logger/DKLoggerFileManager.h"
#include "Common/Logger/DKLoggerTxtFileFormatter.h"
#include "Common/Logger/LogArchiveProvider.h"
#include "Platform/Text/JsonText.h"

std::shared_ptr<DKLoggerRotatedFileBackend> DKLoggerRotatedFileBackend::backendWithLogPath(
    const std::filesystem::path& logPath, std::chrono::duration<double> rollingFrequency,
    std::uint32_t maximumNumberOfLogFiles, std::uint64_t maximumFileSize,
    const std::shared_ptr<DKFileManager>& fileManager, std::shared_ptr<LogFormatter> logFormatter)
{
    if (!logFormatter)
        logFormatter = std::make_shared<DKLoggerTxtFileFormatter>();
    return std::make_shared<DKLoggerRotatedFileBackend>(logPath, rollingFrequency, maximumNumberOfLogFiles,
                                                        maximumFileSize, fileManager, std::move(logFormatter));
}

DKLoggerRotatedFileBackend::DKLoggerRotatedFileBackend(std::filesystem::path logPath,
                                                       std::chrono::duration<double> rollingFrequency,
                                                       std::uint32_t maximumNumberOfLogFiles,
                                                       std::uint64_t maximumFileSize,
                                                       const std::shared_ptr<DKFileManager>&,
                                                       std::shared_ptr<LogFormatter> logFormatter)
    : m_logPath(std::move(logPath))
{
    std::string baseName = "oldlog_archived-" + m_logPath.stem().string();
    auto provider = LogArchiveProvider::makeLogArchiverWithRollingLimit(maximumNumberOfLogFiles, baseName, "-%ld");
    auto manager = std::make_shared<DKLoggerFileManager>(m_logPath, provider);
    m_fileLogger = std::make_shared<RotatingFileLogger>(manager);
    manager->setMaximumNumberOfLogFiles(maximumNumberOfLogFiles);
    m_fileLogger->setMaximumFileSize(maximumFileSize);
    m_fileLogger->setRollingFrequency(rollingFrequency);
    m_fileLogger->setLogFormatter(std::move(logFormatter));
    manager->setLogFilesDiskQuota(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(maximumNumberOfLogFiles) * maximumFileSize, kDiskQuotaCap));
    m_logger.addLogger(m_fileLogger);
}

LogFlag DKLoggerRotatedFileBackend::logFlagFromDKLogLevel(int level)
{
    switch (level) {
    case 100:
    case 200: return LogFlag::error;
    case 300: return LogFlag::warning;
    case 400: return LogFlag::info;
    case 500: return LogFlag::debug;
    default: return LogFlag::verbose;
    }
}

LogLevelMask DKLoggerRotatedFileBackend::logLevelFromDKLogLevel(int level)
{
    switch (level) {
    case 0: return LogLevelMask::off;
    case 100:
    case 200: return LogLevelMask::error;
    case 300: return LogLevelMask::warning;
    case 400: return LogLevelMask::info;
    case 500: return LogLevelMask::debug;
    case 600: return LogLevelMask::verbose;
    default: return LogLevelMask::all;
    }
}

std::string DKLoggerRotatedFileBackend::textForRecord(const std::string& message, const nlohmann::json& params)
{
    std::string parameterText;
    if (params.is_object())
        for (auto& [key, value] : params.items())
            parameterText += key + " = " + (value.is_string() ? value.get<std::string>() : jsonText(value)) + " | ";
    return parameterText.empty() ? message : message + ": " + parameterText;
}

void DKLoggerRotatedFileBackend::logMessage(const std::string& message, int level, const nlohmann::json& params,
                                            const char* file, const char* function, int line)
{
    LogMessageRecord record;
    record.message = textForRecord(message, params);
    record.flag = logFlagFromDKLogLevel(level);
    record.file = file ? file : "";
    record.function = function ? function : "";
    record.line = static_cast<unsigned long>(line < 0 ? 0 : line);
    m_logger.log(record, level > 200);
}

void DKLoggerRotatedFileBackend::flush() { m_logger.flush(); }
