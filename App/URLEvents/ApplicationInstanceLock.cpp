#include "App/URLEvents/ApplicationInstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Platform/Paths/ApplicationSupportPaths.h"

namespace {
constexpr const char* kErrorDomain = "com.orvane.application.instanceLock";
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
    return std::unique_ptr<ApplicationInstanceLock>(new ApplicationInstanceLock(descriptor));
}

ApplicationInstanceLock::~ApplicationInstanceLock()
{
    ::close(m_descriptor);  // releases the lock
}
