/*
 * Reads whole files into a string and writes them back, turning errno values into errors that name
 * the operation and path. read opens the file and leaves the checks and the loop to
 * readDescriptor, which also serves callers that hold a descriptor. write hands over to
 * writeFileAtomically, while writeInPlace overwrites the file itself through writeAll.
 */
#include "Platform/PropertyList/FileContents.h"

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/PositionalIO.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor on every path out of a function.
class ScopedFd {
public:
    explicit ScopedFd(int fd) : m_fd(fd) {}
    ~ScopedFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the close's errno (0 when it succeeded).
    int close()
    {
        int result = ::close(m_fd) == 0 ? 0 : errno;
        // Forgotten even when close failed: Linux frees the number anyway, and a second close
        // could hit a file another thread has just opened.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take only part: after 4096 of 10000 bytes, the next round offers the remaining
        // 5904.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

mode_t modeOf(std::filesystem::perms permissions)
{
    return static_cast<mode_t>(permissions & std::filesystem::perms::mask);
}

}  // namespace

Error FileContents::posixError(int errorNumber, std::string_view operation, const std::filesystem::path& path)
{
    return Error::make(kErrorDomain, errorNumber,
                       std::string(operation) + " " + path.string() + ": " + std::strerror(errorNumber));
}

Expected<std::string> FileContents::read(const std::filesystem::path& path)
{
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return makeUnexpected(posixError(errno, "open", path));
    return readDescriptor(fd.get(), path);
}

Expected<std::string> FileContents::readDescriptor(int fd, const std::filesystem::path& path)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return makeUnexpected(posixError(errno, "stat", path));
    if (!S_ISREG(status.st_mode))
        return makeUnexpected(posixError(EISDIR, "read", path));
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxReadBytes)
        return makeUnexpected(posixError(EFBIG, "read", path));
    std::string bytes;
    // The size is only a hint for the allocation. Files under /proc report 0 yet have contents, so
    // the loop reads until nothing more comes.
    bytes.reserve(static_cast<size_t>(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        // The offset is the number of bytes gathered so far, so the descriptor's own position has
        // no influence.
        ssize_t count = readAllAt(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (count < 0)
            return makeUnexpected(posixError(errno, "read", path));
        if (count == 0)
            break;
        // Checked again because the file can grow after fstat. Exactly 512 MiB still passes.
        if (bytes.size() + static_cast<size_t>(count) > kMaxReadBytes)
            return makeUnexpected(posixError(EFBIG, "read", path));
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

Status FileContents::write(const std::filesystem::path& path, std::string_view bytes, std::filesystem::perms permissions)
{
    return writeFileAtomically(path, bytes, modeOf(permissions));
}

Status FileContents::writeInPlace(const std::filesystem::path& path, std::string_view bytes,
                                std::filesystem::perms permissions)
{
    // From here on the old contents are gone, so a later failure leaves the file empty or partly
    // written. The umask can narrow the permissions of a new file.
    ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modeOf(permissions)));
    if (fd.get() < 0)
        return makeUnexpected(posixError(errno, "open", path));
    if (int error = writeAll(fd.get(), bytes); error != 0)
        return makeUnexpected(posixError(error, "write", path));
    // Closed by hand because some file systems, such as NFS, report a failed write only at close;
    // the destructor would drop that error.
    if (int error = fd.close(); error != 0)
        return makeUnexpected(posixError(error, "close", path));
    return {};
}
