#include "FileSystem/Lifecycle/DKApplicationProvider.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Common/Logger/Logger.h"

namespace {
constexpr std::size_t kPathBufferSize = 4096;  // the longest executable path the kernel gives
}

DKApplicationProvider::DKApplicationProvider(std::filesystem::path procRoot, std::function<Clock::time_point()> now)
    : m_procRoot(std::move(procRoot))
{
    using Policy = DKCacheTimeBasedExpirationPolicy<std::string>;
    using InformationPolicy = DKCacheTimeBasedExpirationPolicy<DKApplicationInformation>;
    m_pathCache.setPolicy(Policy::policyWithExpireTime(kPathCacheExpiration, Policy::ResetOnAccess::yes, now));
    m_applicationInformationCache.setPolicy(
        InformationPolicy::policyWithExpireTime(kInformationCacheExpiration, InformationPolicy::ResetOnAccess::no, now));
}

std::optional<std::string> DKApplicationProvider::processPathForPID(pid_t pid)
{
    auto key = std::to_string(pid);
    if (auto cached = m_pathCache.objectForKey(key))
        return *cached;
    char buffer[kPathBufferSize];
    auto link = m_procRoot / key / "exe";
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    if (pid <= 0 || length <= 0) {
        int error = pid <= 0 ? ESRCH : errno;
        Logger::sharedLogger()->warning("Reading proc information failed", {{"pid", pid}, {"error", std::strerror(error)}});
        return std::nullopt;
    }
    std::string path(buffer, static_cast<std::size_t>(length));
    m_pathCache.setObject(std::make_shared<std::string>(path), key);
    return path;
}

std::optional<DKApplicationInformation> DKApplicationProvider::applicationInformationForPID(pid_t pid)
{
    MutexLock lock(m_mutex);
    auto path = processPathForPID(pid);
    if (!path)
        return std::nullopt;
    // Linux has no application bundles: the executable is the application, named by its file name.
    auto name = std::filesystem::path(*path).filename().string();
    if (auto cached = m_applicationInformationCache.objectForKey(name))
        return *cached;
    auto information = std::make_shared<DKApplicationInformation>(DKApplicationInformation{.applicationPath = *path, .bundleId = std::nullopt});
    m_applicationInformationCache.setObject(information, name);
    return *information;
}
