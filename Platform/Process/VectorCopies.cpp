#include "Platform/Process/VectorCopies.h"

#include <limits.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform {

namespace {
constexpr const char* kThresholdName = "glibc.cpu.x86_rep_movsb_threshold";
// Above the non-temporal threshold of any processor glibc knows (a share of the last-level cache): from
// there on glibc stops using string moves anyway.
constexpr const char* kThresholdValue = "1073741824";
}  // namespace

std::optional<std::string> tunablesForVectorCopies(const char* current)
{
    std::string value = current ? current : "";
    // Tunables are name=value pairs separated by colons.
    for (size_t start = 0; start <= value.size();) {
        size_t end = value.find(':', start);
        if (end == std::string::npos)
            end = value.size();
        std::string_view pair(value.data() + start, end - start);
        if (pair.starts_with(kThresholdName) && pair.size() > std::strlen(kThresholdName) &&
            pair[std::strlen(kThresholdName)] == '=')
            return std::nullopt;
        start = end + 1;
    }
    if (!value.empty())
        value += ':';
    return value + kThresholdName + "=" + kThresholdValue;
}

bool processorHasFastStringMoves()
{
#if defined(__x86_64__) && defined(__GLIBC__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    return (ebx & (1u << 9)) != 0;  // ERMS
#else
    return false;
#endif
}

std::string ownProgramPath()
{
    constexpr const char* kLink = "/proc/self/exe";
    char target[PATH_MAX];
    ssize_t length = ::readlink(kLink, target, sizeof(target) - 1);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(target) - 1))
        return kLink;
    std::string path(target, static_cast<size_t>(length));
    // The link names the file the image came from; gone or replaced, only the link still reaches it.
    if (path.empty() || path.front() != '/' || path.ends_with(" (deleted)") || ::access(path.c_str(), X_OK) != 0)
        return kLink;
    return path;
}

void keepProgramName(const char* argv0)
{
    char current[17] = {};
    if (!argv0 || ::prctl(PR_GET_NAME, current, 0, 0, 0) != 0 || std::strcmp(current, "exe") != 0)
        return;
    std::string_view name(argv0);
    if (auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (name.empty())
        return;
    std::string shortened(name.substr(0, 15));
    ::prctl(PR_SET_NAME, shortened.c_str(), 0, 0, 0);
}

void relaunchWithVectorCopies(char** argv, const char* program)
{
    if (!processorHasFastStringMoves())
        return;
    const char* current = std::getenv("GLIBC_TUNABLES");
    auto tunables = tunablesForVectorCopies(current);
    if (!tunables)
        return;  // set already, by us before the exec or by the user
    std::optional<std::string> previous;
    if (current)
        previous = current;
    if (::setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0)
        return;
    const std::string path = program ? std::string(program) : ownProgramPath();
    ::execv(path.c_str(), argv);
    // The exec failed: run as we are, with the environment as it was.
    if (previous)
        ::setenv("GLIBC_TUNABLES", previous->c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace platform
