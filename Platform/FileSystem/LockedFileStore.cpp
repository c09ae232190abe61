/*
 * Serialises read-change-write cycles on a file among cooperating processes and threads. An update
 * takes the lock, reads the current bytes, passes them to the callback and writes back what it
 * returns, if anything. The lock is tied to an open descriptor, so its owner's destructor ends it.
 */
#include "Platform/FileSystem/LockedFileStore.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/PosixError.h"

Expected<ExclusiveFileLock> ExclusiveFileLock::acquire(const std::filesystem::path& lockPath)
{
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return makeUnexpected(posixError(errno, {{"operation", "open lock file"}, {"path", lockPath.string()}}));
    ::fchmod(fd, 0600);
    // Blocks while another holder has the lock; a signal merely restarts the wait.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            int code = errno;
            ::close(fd);
            return makeUnexpected(posixError(code, {{"operation", "lock"}, {"path", lockPath.string()}}));
        }
    }
    return ExclusiveFileLock(fd);
}

// The source is set to -1 so that only one object closes the descriptor and the lock is not
// dropped early.
ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

ExclusiveFileLock& ExclusiveFileLock::operator=(ExclusiveFileLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);  // releases the lock
}

std::filesystem::path lockPathForStore(const std::filesystem::path& path)
{
    // The lock needs its own file because each write renames a new file over the store, and a
    // flock on the store would stay with the replaced one.
    return path.parent_path() / ("." + path.filename().string() + ".lock");
}

Expected<std::optional<std::string>> readStoreFile(const std::filesystem::path& path)
{
    auto bytes = readWholeFile(path);
    if (bytes)
        return std::optional<std::string>(std::move(*bytes));
    // Only a missing file counts as absent. Other failures stop the update, so an unreadable store
    // is not taken for an empty one and overwritten.
    if (bytes.error().code == ENOENT)
        return std::optional<std::string>();
    return makeUnexpected(bytes.error());
}

Status updateStoreFile(const std::filesystem::path& path, const StoreChange& change)
{
    // Held until the return, across the read, the change and the write. A change callback that
    // calls this again for the same path would wait for itself forever.
    auto lock = TRY(ExclusiveFileLock::acquire(lockPathForStore(path)));
    return updateStoreFileHoldingLock(path, change);
}

Status updateStoreFileHoldingLock(const std::filesystem::path& path, const StoreChange& change)
{
    auto current = TRY(readStoreFile(path));
    auto replacement = TRY(change(current));
    if (replacement)
        TRY(writeFileAtomically(path, *replacement, 0600));
    return {};
}
