/*
 * Uses flock on a file to admit one holder at a time, and to find or end that holder. acquire
 * takes the lock and then writes the process id; the returned object keeps the descriptor open,
 * since closing it drops the lock. holder probes with a lock of its own and reads the id when the
 * probe is refused. endHolder keeps asking holder and sends signals through signalHolder until the
 * lock is free or time runs out.
 */
#include "Platform/Process/ProcessLockFile.h"
#include "Platform/Process/ProcessDescriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <string>
#include <thread>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

Error failure(int code, const std::string& message, const std::filesystem::path& path)
{
    auto error = Error::make(ProcessLockFile::kErrorDomain, code, message);
    error.userInfo["path"] = path.string();
    return error;
}

// The process id written in the file; 0 when it holds none (yet).
pid_t writtenId(int descriptor)
{
    // "4711\n" is trimmed to "4711" and gives 4711, while "47x" stops before the end and gives 0,
    // as does a number too large for pid_t.
    char text[32];
    ssize_t length = ::pread(descriptor, text, sizeof(text) - 1, 0);
    if (length <= 0)
        return 0;
    const char* end = text + length;
    while (end > text && (end[-1] == '\n' || end[-1] == ' '))
        --end;
    pid_t pid = 0;
    auto [stop, error] = std::from_chars(text, end, pid);
    return error == std::errc() && stop == end && pid > 0 ? pid : 0;
}

// Sends the signal to `pid` only while it still holds the lock at `path`: a pidfd pins the process, so the
// check and the signal reach the same process even if `pid` ends and its number is reused in between.
void signalHolder(const std::filesystem::path& path, pid_t pid, int signalNumber)
{
    // kill would take 0 as the caller's whole process group, and 1 is init.
    if (pid <= 1 || pid == ::getpid())
        return;
    int pidfd = openProcessDescriptor(pid);
    if (pidfd >= 0) {
        if (ProcessLockFile::holder(path) == pid)
            signalProcessDescriptor(pidfd, signalNumber);
        ::close(pidfd);
        return;
    }
    if (errno != ENOSYS)
        return;  // the process is gone
    if (ProcessLockFile::holder(path) == pid)
        ::kill(pid, signalNumber);
}

}  // namespace

Expected<std::unique_ptr<ProcessLockFile>> ProcessLockFile::acquire(const std::filesystem::path& path,
                                                                    std::chrono::milliseconds wait)
{
    // No O_TRUNC here: the file may belong to a running holder, whose id must stay readable until
    // the lock is ours.
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return makeUnexpected(failure(errno, "The lock file cannot be opened", path));
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        if (code == EINTR)
            continue;
        // The time is checked after a failed try, so a wait of 0 still makes one attempt.
        if (code != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(descriptor);
            return makeUnexpected(failure(code, code == EWOULDBLOCK ? "Another process holds the lock"
                                                                    : "The lock cannot be taken",
                                          path));
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    ::fchmod(descriptor, 0600);  // a file left by an earlier version keeps no wider mode
    std::string text = std::to_string(::getpid()) + "\n";
    // Emptied first, since a shorter id would leave old digits behind: "123\n" over "45678\n"
    // gives "123\n8\n", which writtenId reads as 0.
    if (::ftruncate(descriptor, 0) != 0 ||
        ::pwrite(descriptor, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        int code = errno;
        ::close(descriptor);
        return makeUnexpected(failure(code, "The lock file cannot be written", path));
    }
    return std::unique_ptr<ProcessLockFile>(new ProcessLockFile(descriptor));
}

ProcessLockFile::~ProcessLockFile()
{
    ::close(m_descriptor);
}

std::optional<pid_t> ProcessLockFile::holder(const std::filesystem::path& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<pid_t> found;
    int result;
    do {
        // flock ties a lock to the open file, so this fresh descriptor conflicts even with a lock
        // this same process took through acquire; endHolder needs that to recognise itself. Shared
        // probes do not conflict with one another.
        result = ::flock(descriptor, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0)
        ::flock(descriptor, LOCK_UN);  // free: nobody holds it
    else if (errno == EWOULDBLOCK)
        found = writtenId(descriptor);
    ::close(descriptor);
    return found;
}

bool ProcessLockFile::endHolder(const std::filesystem::path& path, std::chrono::milliseconds grace,
                                std::chrono::milliseconds killWait)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + grace;
    int signalNumber = SIGTERM;
    bool signalled = false;
    for (;;) {
        auto pid = holder(path);
        if (!pid)
            return true;
        if (*pid == ::getpid())
            return false;  // this process holds it
        // An id of 0 gets no signal; the loop goes on until the holder has written its number.
        if (!signalled && *pid > 1) {
            signalHolder(path, *pid, signalNumber);
            signalled = true;
        }
        if (Clock::now() >= deadline) {
            if (signalNumber == SIGKILL)
                return false;
            // With a grace of 5 s and a killWait of 1 s, SIGTERM goes out at once, SIGKILL after
            // about 5 s, and false is returned after about 6 s. Clearing signalled lets the next
            // round send again, once holder has been asked anew.
            signalNumber = SIGKILL;
            signalled = false;
            deadline = Clock::now() + killWait;
            continue;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}
