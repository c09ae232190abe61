#include "FileSystem/Lifecycle/StaleMountRepair.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "Common/Logger/Logger.h"
#include "Platform/FileSystem/MountInfoText.h"
#include "Platform/FileSystem/PosixError.h"
#include "Platform/Process/ProcessRunner.h"

namespace {

constexpr auto kUnmountTimeout = std::chrono::seconds(15);  // fusermount3 on a dead connection is quick
constexpr const char* kErrorDomain = kPOSIXErrorDomain;

bool isFuseType(const std::string& type)
{
    return type == "fuse" || type.rfind("fuse.", 0) == 0;
}

}  // namespace

std::optional<std::string> StaleMountRepair::mountTypeAt(const std::string& mountInfo,
                                                        const std::filesystem::path& mountPath)
{
    auto wanted = mountPath.lexically_normal().string();
    while (wanted.size() > 1 && wanted.back() == '/')
        wanted.pop_back();
    std::optional<std::string> type;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string part;
        while (fields >> part)
            parts.push_back(part);
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        std::size_t separator = 6;
        while (separator < parts.size() && parts[separator] != "-")
            ++separator;
        if (parts.size() < 5 || separator + 1 >= parts.size())
            continue;
        if (MountInfoText::unescaped(parts[4]) == wanted)
            type = parts[separator + 1];  // the last mount at a path is the one that shows
    }
    return type;
}

std::optional<std::string> StaleMountRepair::mountTypeAt(const std::filesystem::path& mountPath)
{
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    return mountTypeAt(text.str(), mountPath);
}

Status StaleMountRepair::repair(const std::filesystem::path& mountPath)
{
    auto type = mountTypeAt(mountPath);
    if (!type)
        return {};
    if (!isFuseType(*type))
        return std::unexpected(Error::make(kErrorDomain, EBUSY, "another file system is mounted at the mount path",
                                           {{"path", mountPath.string()}, {"type", *type}}));
    Logger::sharedLogger()->warning("Stale mount found at the mount path: unmounting it", {{"path", mountPath.string()}});
    for (const char* option : {"-u", "-uz"}) {
        auto result = ProcessRunner::run("fusermount3", {option, mountPath.string()}, {kUnmountTimeout, std::nullopt});
        if (!result)
            return std::unexpected(result.error());
        if (!mountTypeAt(mountPath))
            return {};
    }
    return std::unexpected(Error::make(kErrorDomain, EBUSY, "the stale mount could not be unmounted",
                                       {{"path", mountPath.string()}}));
}
