// A file logger that appends formatted records to the current file of its log-file manager and rolls it
// by size (and, when set, by age). Rolling closes the file, renames it beside the new one, tells the
// manager (which may archive it), starts a new file and trims old files to the count and the quota.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "Common/Logger/BatchedDelivery.h"
#include "Common/Logger/FileLogging/LogFileManager.h"
#include "Common/Logger/FileLogging/LogFormatter.h"
#include "Platform/Dispatch/Mutex.h"

// Queue: writes run on the logger's own serial queue "com.orvane.filelogger", in the order the records
// were handed over; the settings are guarded by m_mutex and may be changed from any thread. Records handed
// over while the queue is busy wait in m_records and are written in its next turn, one turn for all (a
// burst of records does not wake the queue once per record).
class RotatingFileLogger {
public:
    explicit RotatingFileLogger(std::shared_ptr<LogFileManager> logFileManager);
    ~RotatingFileLogger();

    void setMaximumFileSize(std::uint64_t bytes);
    std::uint64_t maximumFileSize() const;
    // 0: no time-based rolling.
    void setRollingFrequency(std::chrono::duration<double> seconds);
    std::chrono::duration<double> rollingFrequency() const;
    void setLogFormatter(std::shared_ptr<LogFormatter> formatter);
    std::shared_ptr<LogFormatter> logFormatter() const;
    const std::shared_ptr<LogFileManager>& logFileManager() const { return m_manager; }

    // Formats and writes the record on the logger's queue; sync waits until it is written.
    void logMessage(const LogMessageRecord& record, bool sync);
    // Waits for every record handed over so far.
    void flush();
    // The path of the file being written, empty before the first record.
    std::filesystem::path currentLogFilePath();

private:
    void writeOnQueue(const LogMessageRecord& record);
    void openCurrentFileOnQueue();
    void rollOnQueue();

    // Set once in the constructor.
    const std::shared_ptr<LogFileManager> m_manager;
    mutable Mutex m_mutex;
    std::uint64_t m_maximumFileSize GUARDED_BY(m_mutex) = 1024 * 1024;
    std::chrono::duration<double> m_rollingFrequency GUARDED_BY(m_mutex){0};
    std::shared_ptr<LogFormatter> m_formatter GUARDED_BY(m_mutex);
    // The records handed over and not written yet; its lock is never held with m_mutex.
    BatchedDelivery<LogMessageRecord> m_records;
    // Touched only on the queue.
    int m_fd = -1;
    std::filesystem::path m_currentPath;
    std::uint64_t m_currentSize = 0;
    std::chrono::system_clock::time_point m_openedAt;
};
