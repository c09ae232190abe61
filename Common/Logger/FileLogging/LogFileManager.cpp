#include "Common/Logger/FileLogging/LogFileManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "Platform/Paths/ApplicationSupportPaths.h"

namespace fs = std::filesystem;

LogFileManager::LogFileManager(fs::path logsDirectory) : m_logsDirectory(std::move(logsDirectory)) {}

void LogFileManager::setMaximumNumberOfLogFiles(std::uint32_t count)
{
    MutexLock lock(m_mutex);
    m_maximumNumberOfLogFiles = count;
}

std::uint32_t LogFileManager::maximumNumberOfLogFiles() const
{
    MutexLock lock(m_mutex);
    return m_maximumNumberOfLogFiles;
}

void LogFileManager::setLogFilesDiskQuota(std::uint64_t bytes)
{
    MutexLock lock(m_mutex);
    m_logFilesDiskQuota = bytes;
}

std::uint64_t LogFileManager::logFilesDiskQuota() const
{
    MutexLock lock(m_mutex);
    return m_logFilesDiskQuota;
}

std::string LogFileManager::newLogFileName()
{
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "log %Y-%m-%d %H-%M-%S.log", &tm);
    return buffer;
}

bool LogFileManager::isLogFile(const std::string& fileName)
{
    return fileName.size() > 4 && fileName.ends_with(".log");
}

void LogFileManager::didArchiveLogFile(const fs::path&) {}

void LogFileManager::didRollAndArchiveLogFile(const fs::path&) {}

std::vector<fs::path> LogFileManager::sortedLogFilePaths()
{
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(m_logsDirectory, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || !isLogFile(it->path().filename().string()))
            continue;
        auto time = it->last_write_time(entryError);
        if (!entryError)
            found.emplace_back(time, it->path());
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) {
        return a.first != b.first ? a.first > b.first : a.second.filename() > b.second.filename();
    });
    std::vector<fs::path> paths;
    for (auto& entry : found)
        paths.push_back(std::move(entry.second));
    return paths;
}

fs::path LogFileManager::createNewLogFile()
{
    std::error_code ec;
    (void)ApplicationSupportPaths::createDirectories(m_logsDirectory);  // a failure shows when the file is opened
    fs::path path = m_logsDirectory / newLogFileName();
    // Two files begun within one second would share a name: number the later ones.
    for (int n = 1; fs::exists(path, ec) && n < 1000; ++n) {
        fs::path base = m_logsDirectory / newLogFileName();
        path = base.parent_path() / (base.stem().string() + " " + std::to_string(n) + base.extension().string());
    }
    // Log files are private to the user whatever the umask and whether the folder existed.
    if (int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    return path;
}

fs::path LogFileManager::rolledPathFor(const fs::path& current)
{
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = current.string() + "." + stamp + "-" + std::to_string(millis);
    fs::path path = base;
    std::error_code ec;
    for (int n = 1; fs::exists(path, ec) && n < 1000; ++n)
        path = base + "-" + std::to_string(n);
    return path;
}

void LogFileManager::deleteOldLogFiles(const fs::path& keep)
{
    std::uint32_t maximumCount;
    std::uint64_t quota;
    {
        MutexLock lock(m_mutex);
        maximumCount = m_maximumNumberOfLogFiles;
        quota = m_logFilesDiskQuota;
    }
    std::uint64_t total = 0;
    std::uint32_t index = 0;
    for (auto& path : sortedLogFilePaths()) {
        std::error_code ec;
        std::uint64_t size = fs::file_size(path, ec);
        if (ec)
            size = 0;
        bool isKept = path == keep;
        ++index;
        total += size;
        bool overCount = maximumCount > 0 && index > maximumCount;
        bool overQuota = quota > 0 && total > quota;
        if (isKept || (!overCount && !overQuota))
            continue;
        fs::remove(path, ec);
        total -= size;
        --index;
    }
}
