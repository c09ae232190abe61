#include "App/URLEvents/ApplicationInstanceLock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {
constexpr const char* kErrorDomain = "com.orvane.application.instanceLock";
constexpr std::size_t kLongestRecord = 32;  // a process id and a line break, with room to spare
}

Expected<std::unique_ptr<ApplicationInstanceLock>> ApplicationInstanceLock::acquire(const std::filesystem::path& folder)
{
    (void)ApplicationSupportPaths::createDirectories(folder);  // private, like all of the folder; a failure shows below
    auto path = folder / kFileName;
    int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return makeUnexpected(Error::make(kErrorDomain, errno, std::string("Cannot open the instance lock: ") + std::strerror(errno)));
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            return std::unique_ptr<ApplicationInstanceLock>();
        return makeUnexpected(Error::make(kErrorDomain, error, std::string("Cannot lock the instance lock: ") + std::strerror(error)));
    }
    // Only the holder writes: the id a later start reads is always the holder's (or none while it writes).
    auto record = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size())) {
        // The lock holds all the same; a later start then only misses the id. Neither the earlier holder's
        // id nor a part of ours may stay, since a later start would test that pid, which may be another
        // process's by then: the record is emptied, or else opened by a line break, which names no id.
        if (::ftruncate(descriptor, 0) != 0)
            (void)::pwrite(descriptor, "\n", 1, 0);
    }
    return std::unique_ptr<ApplicationInstanceLock>(new ApplicationInstanceLock(descriptor));
}

std::optional<pid_t> ApplicationInstanceLock::recordedHolder(const std::filesystem::path& folder)
{
    int descriptor = ::open((folder / kFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return std::nullopt;
    char text[kLongestRecord] = {};
    ssize_t length = ::pread(descriptor, text, sizeof text - 1, 0);
    ::close(descriptor);
    if (length <= 0)
        return std::nullopt;
    pid_t pid = 0;
    auto [end, error] = std::from_chars(text, text + length, pid);
    if (error != std::errc() || end == text || (end < text + length && *end != '\n') || pid <= 0)
        return std::nullopt;
    return pid;
}

ApplicationInstanceLock::~ApplicationInstanceLock()
{
    ::close(m_descriptor);  // releases the lock
}
