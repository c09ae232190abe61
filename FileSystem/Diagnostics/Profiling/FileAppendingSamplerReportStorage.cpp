/*
 * Appends each report to one file and keeps that file within a size bound. store first decides
 * from the current size whether to rotate, then opens the file anew, so it holds no descriptor
 * between reports. Errors while rotating are ignored; errors while opening or writing go to
 * standard error.
 */
#include "FileSystem/Diagnostics/Profiling/FileAppendingSamplerReportStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr mode_t kReportFileMode = 0600;  // reports name paths of the user's files

std::filesystem::path numbered(const std::filesystem::path& path, std::uint32_t number)
{
    // Appends to the whole name: "a.log" with 1 becomes "a.log.1".
    return path.string() + "." + std::to_string(number);
}

}  // namespace

FileAppendingSamplerReportStorage::FileAppendingSamplerReportStorage(std::filesystem::path path, std::uint64_t maximumFileSize,
                                                                     std::uint32_t maximumNumberOfFiles)
    : m_path(std::move(path)), m_maximumFileSize(maximumFileSize), m_maximumNumberOfFiles(maximumNumberOfFiles < 1 ? 1 : maximumNumberOfFiles)
{
}

void FileAppendingSamplerReportStorage::rotate()
{
    std::error_code code;
    // With a single file allowed there is no numbered copy, so the old content is dropped.
    if (m_maximumNumberOfFiles <= 1) {
        std::filesystem::remove(m_path, code);
        return;
    }
    // With a maximum of 3, ".2" is removed, ".1" becomes ".2", then the current file becomes ".1".
    std::filesystem::remove(numbered(m_path, m_maximumNumberOfFiles - 1), code);
    // Runs from the highest number down, so that no file is overwritten before it has moved on.
    for (std::uint32_t number = m_maximumNumberOfFiles - 1; number > 1; --number)
        std::filesystem::rename(numbered(m_path, number - 1), numbered(m_path, number), code);
    std::filesystem::rename(m_path, numbered(m_path, 1), code);
}

void FileAppendingSamplerReportStorage::store(const std::string& report)
{
    const std::string entry = report + "\n";
    std::error_code code;
    if (m_path.has_parent_path())
        std::filesystem::create_directories(m_path.parent_path(), code);
    struct stat status {};
    // At a bound of 100, a 90-byte file rotates for an 11-byte entry but not for a 10-byte one. An
    // empty file isn't rotated, whatever the entry's size.
    if (::stat(m_path.c_str(), &status) == 0 && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) + entry.size() > m_maximumFileSize)
        rotate();
    // O_NOFOLLOW makes the open fail if the path itself is a symbolic link.
    int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, kReportFileMode);
    if (fd < 0) {
        std::fprintf(stderr, "%s: sampler report: open failed: %s\n", m_path.c_str(), std::strerror(errno));
        return;
    }
    // A file made earlier with wider rights is narrowed.
    (void)::fchmod(fd, kReportFileMode);
    // A single report larger than the bound keeps its start only.
    std::size_t length = std::min<std::uint64_t>(entry.size(), m_maximumFileSize);
    std::size_t written = 0;
    // write may take only part of the data, so the loop continues from what was written and
    // retries after a signal.
    while (written < length) {
        ssize_t count = ::write(fd, entry.data() + written, length - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            std::fprintf(stderr, "%s: sampler report: write failed: %s\n", m_path.c_str(), std::strerror(errno));
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    ::close(fd);
}
