/*
 * Writes a file by replacing it through a temporary neighbour, and reads a file whole. The write
 * goes in a fixed order: create, set permissions, write, flush, close, rename; a failure in any of
 * these steps removes the temporary file and reports the step by name. Both functions turn errno
 * into an error through the same helper, and retry reads and writes that a signal interrupted.
 */
#include "Platform/FileSystem/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/FileSystem/PosixError.h"

namespace {

Error stepError(int code, const char* operation, const std::filesystem::path& path)
{
    return posixError(code, {{"operation", operation}, {"path", path.string()}});
}

// Writes everything, resuming after short writes and interruptions.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write leaves the unwritten tail in the view: 10 bytes with 4 written go round
        // again with the last 6.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // A hidden name in the same folder: rename(2) is atomic only within one file system.
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp.XXXXXX")).string();
    // mkostemp overwrites the X's in place, so from here on pattern holds the real name that the
    // rename and unlink calls need.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return makeUnexpected(stepError(errno, "create temporary file", path));

    auto fail = [&](const char* operation) {
        // Saved first, because close and unlink may overwrite errno.
        int code = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        return makeUnexpected(stepError(code, operation, path));
    };
    // mkostemp creates the file as 0600; fchmod sets the exact mode, which the umask does not
    // reduce.
    if (::fchmod(fd, mode) != 0)
        return fail("set permissions");
    if (!writeAll(fd, bytes))
        return fail("write");
    // Must come before the rename, or a crash could leave the new name on data that never reached
    // the disk.
    if (::fsync(fd) != 0)
        return fail("fsync");
    // From here fail() no longer fits: it would close the descriptor a second time, and another
    // thread may already have been given that number.
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(pattern.c_str());
        return makeUnexpected(stepError(code, "close", path));
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(pattern.c_str());
        return makeUnexpected(stepError(code, "rename", path));
    }
    // The file is in place; a failed flush of the folder only weakens crash durability, so it is not an
    // error of the write.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

Expected<std::string> readWholeFile(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return makeUnexpected(stepError(errno, "open", path));
    std::string contents;
    char buffer[64 * 1024];
    while (true) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int code = errno;
            ::close(fd);
            return makeUnexpected(stepError(code, "read", path));
        }
        // Only a count of zero means the end of the file; a short read just goes round again.
        if (count == 0)
            break;
        contents.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return contents;
}
