// The legacy file logger of the user-interface logs. The first instance of a process fixes the folder:
// it owns the rotating file logger, registered with the process-wide dispatcher; later instances only
// hand their records to that dispatcher, so their lines land in the first instance's files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Common/Logger/FileLogging/RotatingFileLogger.h"

// Thread-safe: all methods. Error records (legacy level 0) are written before Log returns.
class OrvaneLogger {
public:
    static constexpr std::uint64_t kMaximumFileSize = 10485760;      // 10 MiB
    static constexpr std::uint32_t kMaximumNumberOfLogFiles = 5;
    static constexpr std::uint64_t kDiskQuotaCap = 100 * 1024 * 1024;  // 100 MiB
    static constexpr long kArchiveRollingLimit = 10;

    // The first instance made with a log path, or null before that.
    static std::shared_ptr<OrvaneLogger> sharedInstance();
    static std::shared_ptr<OrvaneLogger> create(const std::filesystem::path& logPath);

    // Legacy levels: 0 error, 1 warning, 2 info, 3 debug, 4 (and any other) verbose.
    void Log(const std::string& message, int level);
    // Writes at legacy level 4 whatever level is given.
    void verboseLog(const std::string& message, int level);

    // Null on every instance but the first.
    const std::shared_ptr<RotatingFileLogger>& fileLogger() const { return m_fileLogger; }

private:
    OrvaneLogger() = default;
    // Set once at creation.
    std::shared_ptr<RotatingFileLogger> m_fileLogger;
};
