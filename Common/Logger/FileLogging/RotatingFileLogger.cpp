#include "Common/Logger/FileLogging/RotatingFileLogger.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Paths/ApplicationSupportPaths.h"

namespace fs = std::filesystem;

RotatingFileLogger::RotatingFileLogger(std::shared_ptr<LogFileManager> logFileManager)
    : m_manager(std::move(logFileManager)),
      m_records(DispatchQueue::createSerial("com.orvane.filelogger"), [this](std::vector<LogMessageRecord>& records) {
          for (const auto& record : records)
              writeOnQueue(record);
      })
{
}

RotatingFileLogger::~RotatingFileLogger()
{
    flush();
    if (m_fd >= 0)
        ::close(m_fd);
}

void RotatingFileLogger::setMaximumFileSize(std::uint64_t bytes)
{
    MutexLock lock(m_mutex);
    m_maximumFileSize = bytes;
}

std::uint64_t RotatingFileLogger::maximumFileSize() const
{
    MutexLock lock(m_mutex);
    return m_maximumFileSize;
}

void RotatingFileLogger::setRollingFrequency(std::chrono::duration<double> seconds)
{
    MutexLock lock(m_mutex);
    m_rollingFrequency = seconds;
}

std::chrono::duration<double> RotatingFileLogger::rollingFrequency() const
{
    MutexLock lock(m_mutex);
    return m_rollingFrequency;
}

void RotatingFileLogger::setLogFormatter(std::shared_ptr<LogFormatter> formatter)
{
    MutexLock lock(m_mutex);
    m_formatter = std::move(formatter);
}

std::shared_ptr<LogFormatter> RotatingFileLogger::logFormatter() const
{
    MutexLock lock(m_mutex);
    return m_formatter;
}

void RotatingFileLogger::logMessage(const LogMessageRecord& record, bool sync)
{
    if (sync)
        m_records.syncAfterDelivery([&] { writeOnQueue(record); });  // after the records handed over before it
    else
        m_records.submit(record);
}

void RotatingFileLogger::flush() { m_records.flush(); }

fs::path RotatingFileLogger::currentLogFilePath()
{
    fs::path path;
    m_records.syncAfterDelivery([&] { path = m_currentPath; });
    return path;
}

void RotatingFileLogger::openCurrentFileOnQueue()
{
    std::uint64_t maximumSize = maximumFileSize();
    // Continue the newest file of the series when it still has room; rolled files (renamed away from
    // their ".log" name) are never continued.
    fs::path path;
    auto existing = m_manager->sortedLogFilePaths();
    if (!existing.empty() && existing.front().extension() == ".log") {
        std::error_code ec;
        auto size = fs::file_size(existing.front(), ec);
        if (!ec && (maximumSize == 0 || size < maximumSize))
            path = existing.front();
    }
    if (path.empty())
        path = m_manager->createNewLogFile();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // The folder may have gone: make it again once.
        (void)ApplicationSupportPaths::createDirectories(path.parent_path());
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    if (m_fd < 0)
        return;
    struct stat info {};
    m_currentSize = ::fstat(m_fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    m_currentPath = path;
    m_openedAt = std::chrono::system_clock::now();
}

void RotatingFileLogger::writeOnQueue(const LogMessageRecord& record)
{
    auto formatter = logFormatter();
    std::optional<std::string> text = formatter ? formatter->formatLogMessage(record) : record.message;
    if (!text)
        return;
    if (text->empty() || text->back() != '\n')
        text->push_back('\n');

    auto frequency = rollingFrequency();
    if (m_fd >= 0 && frequency.count() > 0 && std::chrono::system_clock::now() - m_openedAt >= frequency)
        rollOnQueue();
    if (m_fd < 0)
        openCurrentFileOnQueue();
    if (m_fd < 0)
        return;  // a backend that cannot write does not report; the record is lost

    // A line is whole or absent: a write cut short (a full disk takes what fits in the file's last block,
    // then nothing) is taken back to where the line began, so that the next line does not join its start.
    const std::uint64_t lineStart = m_currentSize;
    const char* data = text->data();
    size_t left = text->size();
    while (left > 0) {
        ssize_t written = ::write(m_fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<size_t>(written);
        m_currentSize += static_cast<std::uint64_t>(written);
    }
    if (left > 0 && m_currentSize > lineStart) {
        if (::ftruncate(m_fd, static_cast<off_t>(lineStart)) == 0) {
            m_currentSize = lineStart;
        } else {
            // The start stays: the line is ended here, so that at least the next one starts a line.
            if (::write(m_fd, "\n", 1) == 1)
                ++m_currentSize;
        }
    }
    std::uint64_t maximumSize = maximumFileSize();
    if (maximumSize > 0 && m_currentSize >= maximumSize)
        rollOnQueue();
}

void RotatingFileLogger::rollOnQueue()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    fs::path rolled = m_currentPath;
    // A manager that always names its current file the same way gets the rolled file moved aside first.
    if (m_manager->newLogFileName() == m_currentPath.filename().string()) {
        fs::path aside = m_manager->rolledPathFor(m_currentPath);
        std::error_code ec;
        fs::rename(m_currentPath, aside, ec);
        if (!ec)
            rolled = aside;
    }
    m_currentPath.clear();
    m_currentSize = 0;
    m_manager->didArchiveLogFile(rolled);
    m_manager->didRollAndArchiveLogFile(rolled);
    m_manager->deleteOldLogFiles({});
}
