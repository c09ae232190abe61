// The logger backend that writes one size-rotated log file, with its own dispatcher, file logger, log
// file manager and archive series (oldlog_archived-<name>-N.zip beside the log).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "Common/Logger/DKLoggerBackendProtocol.h"
#include "Common/Logger/FileLogging/LogDispatcher.h"
#include "Common/Logger/FileLogging/LogFormatter.h"

// Stand-in for the file manager the constructor accepts and does not use.
class DKFileManager;

// Thread-safe: all methods. Error and critical records return after their line is written; the others
// are written on the file logger's queue.
class DKLoggerRotatedFileBackend : public DKLoggerBackendProtocol {
public:
    static constexpr std::uint64_t kDiskQuotaCap = 104857600;  // 100 MiB over all files of one log

    // A null formatter gives the default text formatter.
    static std::shared_ptr<DKLoggerRotatedFileBackend> backendWithLogPath(
        const std::filesystem::path& logPath, std::chrono::duration<double> rollingFrequency,
        std::uint32_t maximumNumberOfLogFiles, std::uint64_t maximumFileSize,
        const std::shared_ptr<DKFileManager>& fileManager, std::shared_ptr<LogFormatter> logFormatter);
    DKLoggerRotatedFileBackend(std::filesystem::path logPath, std::chrono::duration<double> rollingFrequency,
                               std::uint32_t maximumNumberOfLogFiles, std::uint64_t maximumFileSize,
                               const std::shared_ptr<DKFileManager>& fileManager,
                               std::shared_ptr<LogFormatter> logFormatter);

    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char* file,
                    const char* function, int line) override;

    static LogFlag logFlagFromDKLogLevel(int level);
    static LogLevelMask logLevelFromDKLogLevel(int level);
    // "message" alone, or "message: k = v | k2 = v2 | ".
    static std::string textForRecord(const std::string& message, const nlohmann::json& params);

    const std::filesystem::path& logPath() const { return m_logPath; }
    const std::shared_ptr<RotatingFileLogger>& fileLogger() const { return m_fileLogger; }
    // Waits until every record handed over so far is written.
    void flush();

private:
    // Set once in the constructor.
    const std::filesystem::path m_logPath;
    std::shared_ptr<RotatingFileLogger> m_fileLogger;
    LogDispatcher m_logger;
};
