// The default log-file manager of the rotating file loggers: owns a logs folder, names new files, tells
// which files are its own, and keeps their number and total size within limits. Subclasses override the
// naming hooks and the two archive notifications.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Dispatch/Mutex.h"

// Thread-safe: the limits are guarded by m_mutex; the file operations are called by the file logger on
// its own queue.
class LogFileManager {
public:
    explicit LogFileManager(std::filesystem::path logsDirectory);
    virtual ~LogFileManager() = default;

    const std::filesystem::path& logsDirectory() const { return m_logsDirectory; }

    void setMaximumNumberOfLogFiles(std::uint32_t count);
    std::uint32_t maximumNumberOfLogFiles() const;
    // 0: no quota.
    void setLogFilesDiskQuota(std::uint64_t bytes);
    std::uint64_t logFilesDiskQuota() const;

    // Hooks. The name of a new log file (inside the logs folder).
    virtual std::string newLogFileName();
    // Whether a file of the logs folder is one of this manager's log files.
    virtual bool isLogFile(const std::string& fileName);
    // A file left the series of log files (deleted past the limits).
    virtual void didArchiveLogFile(const std::filesystem::path& path);
    // The current file was rolled: it is closed and stays at the given path until deleted past the limits.
    virtual void didRollAndArchiveLogFile(const std::filesystem::path& path);

    // The log files, newest first (by modification time).
    std::vector<std::filesystem::path> sortedLogFilePaths();
    // Creates the logs folder when missing and an empty new log file; answers its path.
    std::filesystem::path createNewLogFile();
    // Deletes the oldest files beyond the count and the quota; the file at keep is never deleted.
    void deleteOldLogFiles(const std::filesystem::path& keep);
    // A fresh path for a rolled file, beside the current one, still recognised by isLogFile.
    std::filesystem::path rolledPathFor(const std::filesystem::path& current);

private:
    // Set once in the constructor.
    const std::filesystem::path m_logsDirectory;
    mutable Mutex m_mutex;
    std::uint32_t m_maximumNumberOfLogFiles GUARDED_BY(m_mutex) = 5;
    std::uint64_t m_logFilesDiskQuota GUARDED_BY(m_mutex) = 20 * 1024 * 1024;
};
