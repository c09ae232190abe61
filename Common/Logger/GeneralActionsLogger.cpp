#include "Common/Logger/GeneralActionsLogger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"
#include "Common/Logger/FileLogging/LogTimeFormat.h"
#include "Common/Logger/LogRedaction.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/LogLineText.h"
#include "Common/Logger/LoggingPaths.h"
#include "Common/Logger/ZipArchiver.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/Paths/ApplicationSupportPaths.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kCutCharacters = 3995;

// The first count characters (code points) of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t index = 0;
    for (std::size_t seen = 0; index < text.size() && seen < count; ++seen) {
        ++index;
        while (index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80)
            ++index;
    }
    return text.substr(0, index);
}

// Holds the advisory lock that processes sharing the log take around appends and rotations.
class FileLock {
public:
    explicit FileLock(const fs::path& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};
}

std::optional<MessageType> messageTypeFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0: return MessageType::user;
    case 1: return MessageType::system;
    case 2: return MessageType::app;
    default: return std::nullopt;
    }
}

std::string toString(MessageType type)
{
    switch (type) {
    case MessageType::user: return "USER";
    case MessageType::system: return "SYSTEM";
    case MessageType::app: return "APP";
    }
    return "USER";
}

GeneralActionsLogger& GeneralActionsLogger::shared()
{
    static auto* logger = new GeneralActionsLogger(LoggingPaths::logsFolder());
    return *logger;
}

void GeneralActionsLogger::user(const std::string& message) { shared().log(message, MessageType::user); }
void GeneralActionsLogger::system(const std::string& message) { shared().log(message, MessageType::system); }
void GeneralActionsLogger::app(const std::string& message) { shared().log(message, MessageType::app); }
void GeneralActionsLogger::setDiskName(const std::string& name) { shared().updateDiskName(name); }
void GeneralActionsLogger::setDeviceTypeName(const std::string& name) { shared().updateDeviceTypeName(name); }

GeneralActionsLogger::GeneralActionsLogger(fs::path folder, std::string logFileName, std::uint64_t maximumLogfileSize,
                                           FailureReporter reporter)
    : m_folder(std::move(folder)), m_logFileName(std::move(logFileName)), m_maximumLogfileSize(maximumLogfileSize),
      m_reporter(std::move(reporter)),
      m_serialQueue(DispatchQueue::createSerial("com.orvane.logging.generalActions.serial"))
{
}

GeneralActionsLogger::~GeneralActionsLogger() { flush(); }

fs::path GeneralActionsLogger::archivePath() const
{
    return m_folder / (fs::path(m_logFileName).stem().string() + ".zip");
}

fs::path GeneralActionsLogger::temporaryPath() const
{
    return m_folder / (fs::path(m_logFileName).stem().string() + ".archive.log");
}

void GeneralActionsLogger::log(const std::string& message, MessageType category)
{
    auto date = std::chrono::system_clock::now();  // taken at submission: lines keep their order and times
    m_serialQueue->async([this, message, category, date] { appendMessage(formatEntry(message, category, date)); });
}

void GeneralActionsLogger::updateDiskName(std::string name)
{
    m_serialQueue->async([this, name = std::move(name)] { m_diskName = name; });
}

void GeneralActionsLogger::updateDeviceTypeName(std::string name)
{
    m_serialQueue->async([this, name = std::move(name)] { m_deviceTypeName = name; });
}

void GeneralActionsLogger::flush() { m_serialQueue->sync([] {}); }

std::string GeneralActionsLogger::formatEntry(const std::string& message, MessageType category,
                                              std::chrono::system_clock::time_point date) const
{
    std::string text = LogRedaction::redactText(message);
    if (text.size() > kMaximumMessageLength)
        text = firstCharacters(text, kCutCharacters) + ".....";
    // One action, one line: names in the message and the disk's name have their control characters
    // written out, as in every other log.
    std::string line = formatLogTime(date, "%Y-%m-%d %H:%M:%S", LogTimeZone::local, '.') + " [" + toString(category);
    if (m_diskName) {
        line += "|" + logLineText(*m_diskName);
        if (m_deviceTypeName)
            line += "|" + logLineText(*m_deviceTypeName);
    }
    return line + "]: " + logLineText(text) + "\n";
}

void GeneralActionsLogger::report(const std::string& message, const nlohmann::json& params) const
{
    // Only the redacted sentence reaches standard output; the parameters go to the crash-report sink alone.
    std::string text = LogRedaction::redactText(message);
    nlohmann::json redacted = LogRedaction::redactParams(params);
    if (m_reporter) {
        m_reporter(text, redacted);
        return;
    }
    std::fprintf(stdout, "%s\n", logLineText(text).c_str());
    std::fflush(stdout);
    CrashReportLoggerBackend().logMessage(text, 200, redacted, __FILE__, "appendMessage(_:)", __LINE__);
}

void GeneralActionsLogger::appendMessage(const std::string& line)
{
    (void)ApplicationSupportPaths::createDirectories(m_folder);  // a failure shows when the file is opened
    FileLock lock(m_folder / ("." + fs::path(m_logFileName).stem().string() + ".lock"));

    int fd = ::open(logFilePath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        report("Cannot create output stream for " + m_logFileName);
        return;
    }
    ssize_t written = ::write(fd, line.data(), line.size());
    int writeError = errno;
    ::close(fd);
    if (written < 0) {
        report("Failed writing to output stream for " + m_logFileName,
               asLoggingParams(posixError(writeError, "write")));
        return;
    }
    if (shouldRotate()) {
        if (auto rotated = rotate(); !rotated)
            report("Failed rotating " + m_logFileName, asLoggingParams(rotated.error()));
    }
}

bool GeneralActionsLogger::shouldRotate()
{
    std::error_code ec;
    auto status = fs::status(logFilePath(), ec);
    if (!ec && !fs::exists(status))
        return false;
    auto size = ec ? 0 : fs::file_size(logFilePath(), ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory)
            return false;
        report("Failed to get attributes of " + m_logFileName,
               asLoggingParams(Error::make("NSCocoaErrorDomain", ec.value(), ec.message())));
        return false;
    }
    return size > m_maximumLogfileSize;
}

Status GeneralActionsLogger::rotate()
{
    fs::path temporary = temporaryPath();
    std::error_code ec;
    if (fs::exists(temporary, ec)) {
        fs::remove(temporary, ec);
        if (ec)
            return makeUnexpected(Error::make("NSCocoaErrorDomain", ec.value(), ec.message()));
    }
    fs::rename(logFilePath(), temporary, ec);
    if (ec)
        return makeUnexpected(Error::make("NSCocoaErrorDomain", ec.value(), ec.message()));

    auto archived = ZipArchiver{}.archive(temporary, archivePath(), {"-r", "-j"});
    if (!archived || !fs::exists(archivePath(), ec)) {
        if (!fs::exists(archivePath(), ec))
            report("Failed rotating " + m_logFileName + " - file doesn't exist");
        // No archive holds these lines: put them back rather than lose them. Nobody appended meanwhile
        // (we hold the lock), so the log file is normally absent and the rename restores it whole.
        if (!fs::exists(logFilePath(), ec)) {
            fs::rename(temporary, logFilePath(), ec);
        } else {
            std::ifstream in(temporary, std::ios::binary);
            std::ofstream(logFilePath(), std::ios::binary | std::ios::app) << in.rdbuf();
            fs::remove(temporary, ec);
        }
        if (!archived)
            return makeUnexpected(archived.error());
        return {};
    }
    fs::remove(temporary, ec);
    if (ec)
        return makeUnexpected(Error::make("NSCocoaErrorDomain", ec.value(), ec.message()));
    return {};
}
