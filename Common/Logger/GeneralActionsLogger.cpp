/*
 * Turns submitted actions into redacted single lines and appends them to a size-limited log file
 * that several processes may share. The public calls only queue a submission; the serial queue
 * hands them over in batches to writeSubmissions, which applies name changes and formats actions
 * in order, then passes the lines to appendMessages. That method holds the file lock for the whole
 * batch and calls shouldRotate and rotate when the limit is passed, so both rely on that lock.
 * Failures go to report and are never thrown back to the submitter.
 */
#include "Common/Logger/GeneralActionsLogger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
// With the five dots added after the cut this makes 4000 characters.
constexpr std::size_t kCutCharacters = 3995;

// The first count characters (code points) of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t index = 0;
    // Each round steps over one lead byte and the continuation bytes (10xxxxxx) behind it, so a
    // cut never splits a character: for "éa" and a count of 1 the result is the two bytes of "é".
    // A count beyond the end returns the whole text.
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
    // folder: made with its intermediate folders when the lock file cannot be opened in it.
    FileLock(const fs::path& path, const fs::path& folder)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno == ENOENT) {
            (void)ApplicationSupportPaths::createDirectories(folder);  // a failure shows when the log is opened
            m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        }
        // flock blocks until the other holders are done; a signal can interrupt the wait, which is
        // then taken up again.
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    // A copy would close the same descriptor a second time and could release the lock while the
    // other object still counts on it.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};
}

std::optional<MessageType> messageTypeFromRawValue(int rawValue)
{
    // Checked case by case instead of cast, so that an unknown number gives none and not an enum
    // value without a name.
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
    // Never deleted, so the logger stays usable while other static objects are destroyed at exit.
    // Its destructor does not run either: whoever needs the last lines on disk calls flush()
    // first.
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
      m_submissions(DispatchQueue::createSerial("com.orvane.logging.generalActions.serial"),
                    [this](std::vector<Submission>& submissions) { writeSubmissions(submissions); })
{
}

// The disk and device names are declared after m_submissions and so are destroyed before it; the
// flush lets the queued writes finish while the names still exist.
GeneralActionsLogger::~GeneralActionsLogger() { flush(); }

fs::path GeneralActionsLogger::archivePath() const
{
    return m_folder / (fs::path(m_logFileName).stem().string() + ".zip");
}

fs::path GeneralActionsLogger::temporaryPath() const
{
    // In the same folder as the log, so that the renames in rotate() stay within one file system.
    // "general_actions.log" gives "general_actions.archive.log".
    return m_folder / (fs::path(m_logFileName).stem().string() + ".archive.log");
}

void GeneralActionsLogger::log(const std::string& message, MessageType category)
{
    auto date = std::chrono::system_clock::now();  // taken at submission: lines keep their order and times
    m_submissions.submit(Action{message, category, date});
}

// Names take the same queue as the actions: a line shows the name that was in force when it was
// submitted, and the name fields need no mutex.
void GeneralActionsLogger::updateDiskName(std::string name) { m_submissions.submit(DiskName{std::move(name)}); }

void GeneralActionsLogger::updateDeviceTypeName(std::string name)
{
    m_submissions.submit(DeviceTypeName{std::move(name)});
}

void GeneralActionsLogger::flush() { m_submissions.flush(); }

void GeneralActionsLogger::writeSubmissions(std::vector<Submission>& submissions)
{
    std::vector<std::string> lines;
    for (auto& submission : submissions) {
        if (auto* action = std::get_if<Action>(&submission))
            lines.push_back(formatEntry(action->message, action->category, action->date));
        else if (auto* disk = std::get_if<DiskName>(&submission))
            m_diskName = std::move(disk->name);
        else if (auto* device = std::get_if<DeviceTypeName>(&submission))
            m_deviceTypeName = std::move(device->name);
    }
    // A turn that only changed names takes no file lock and opens no file.
    if (!lines.empty())
        appendMessages(lines);
}

std::string GeneralActionsLogger::formatEntry(const std::string& message, MessageType category,
                                              std::chrono::system_clock::time_point date) const
{
    // Redaction comes before the cut, because a cut through a sensitive part could leave a piece
    // that is no longer recognised.
    std::string text = LogRedaction::redactText(message);
    if (text.size() > kMaximumMessageLength)
        text = firstCharacters(text, kCutCharacters) + ".....";
    // One action, one line: names in the message and the disk's name have their control characters
    // written out, as in every other log.
    std::string line = formatLogTime(date, "%Y-%m-%d %H:%M:%S", LogTimeZone::local, '.') + " [" + toString(category);
    // The device type appears only behind a disk name: "[USER]", "[USER|Disk]" or
    // "[USER|Disk|Type]".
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
    // A reporter given to the constructor replaces both default outputs and also gets redacted
    // values. It runs on the queue with the file lock held, so a slow one holds up the other
    // processes that share the log.
    if (m_reporter) {
        m_reporter(text, redacted);
        return;
    }
    std::fprintf(stdout, "%s\n", logLineText(text).c_str());
    std::fflush(stdout);
    CrashReportLoggerBackend().logMessage(text, 200, redacted, __FILE__, "appendMessage(_:)", __LINE__);
}

void GeneralActionsLogger::appendMessages(const std::vector<std::string>& lines)
{
    FileLock lock(m_folder / ("." + fs::path(m_logFileName).stem().string() + ".lock"), m_folder);

    std::size_t next = 0;
    // Each round opens the file, writes at least one line or gives up on it, and rotates if
    // needed. The file is opened anew each time because a rotation renames it: an old descriptor
    // would go on writing to the renamed file.
    while (next < lines.size()) {
        int fd = ::open(logFilePath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            for (; next < lines.size(); ++next)
                report("Cannot create output stream for " + m_logFileName);
            return;
        }
        // Every process appends under the lock, so nobody else grows the file while we hold it and its
        // size after each line is known without asking. The lines up to the one that takes the file past
        // the limit go in one write; the rotation follows it, and the next line opens a new file.
        struct stat info {};
        // Without a size the batching below stops after each line, and shouldRotate() looks the
        // size up by path instead.
        const bool sized = ::fstat(fd, &info) == 0;
        std::uint64_t size = sized ? static_cast<std::uint64_t>(info.st_size) : 0;
        const std::size_t first = next;
        std::string text;
        while (next < lines.size()) {
            text += lines[next];
            size += lines[next].size();
            ++next;
            // The line that passes the limit still goes into the old file. With a limit of 100, a
            // file of 90 bytes and lines of 8, 5 and 20 bytes, the size goes to 98 and then 103;
            // these 13 bytes are written together, and the third line waits for the next round.
            if (!sized || size > m_maximumLogfileSize)
                break;
        }
        int writeError = 0;
        for (std::size_t done = 0; done < text.size();) {
            ssize_t written = ::write(fd, text.data() + done, text.size() - done);
            if (written < 0 && errno == EINTR)
                continue;
            // A write that takes nothing is treated as a full disk; trying it again could loop
            // forever.
            if (written <= 0) {
                writeError = written < 0 ? errno : ENOSPC;
                break;
            }
            done += static_cast<std::size_t>(written);
        }
        ::close(fd);
        // One report for each line of the failed write. They are not tried again: next already
        // stands behind them, and the loop goes on with the rest.
        if (writeError != 0) {
            for (std::size_t line = first; line < next; ++line)
                report("Failed writing to output stream for " + m_logFileName,
                       asLoggingParams(posixError(writeError, "write")));
            continue;
        }
        if ((!sized || size > m_maximumLogfileSize) && shouldRotate()) {
            if (auto rotated = rotate(); !rotated)
                report("Failed rotating " + m_logFileName, asLoggingParams(rotated.error()));
        }
    }
}

bool GeneralActionsLogger::shouldRotate()
{
    std::error_code ec;
    auto status = fs::status(logFilePath(), ec);
    // A missing file can show up as a not-found status or as an error code, depending on the
    // library. Both mean that there is nothing to rotate; only other errors are reported.
    if (!ec && !fs::exists(status))
        return false;
    auto size = ec ? 0 : fs::file_size(logFilePath(), ec);
    // On failure file_size returns the largest possible value, so the error has to be tested
    // before the size is compared.
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory)
            return false;
        report("Failed to get attributes of " + m_logFileName,
               asLoggingParams(Error::make("NSCocoaErrorDomain", ec.value(), ec.message())));
        return false;
    }
    // Strictly greater: a file of exactly the limit stays.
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
    // Once the rename is done the log's own name is free, and the next open in appendMessages
    // creates an empty file there.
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
        // When the archiver reported success but left no file, the report above has already told
        // of it, so the caller gets success and does not report it again.
        if (!archived)
            return makeUnexpected(archived.error());
        return {};
    }
    // The lines are in the archive by now. If this delete fails, the next rotation tries to remove
    // the leftover before its own rename.
    fs::remove(temporary, ec);
    if (ec)
        return makeUnexpected(Error::make("NSCocoaErrorDomain", ec.value(), ec.message()));
    return {};
}
