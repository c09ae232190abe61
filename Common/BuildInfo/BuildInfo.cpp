// Build and machine facts, cached per process.
#include "Common/BuildInfo/BuildInfo.h"

#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>

#include "Common/BuildInfo/MainBundleInfo.h"

namespace {
std::string textValue(const nlohmann::json& dictionary, const char* key)
{
    if (!dictionary.is_object())
        return {};
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->is_string() ? found->get<std::string>() : std::string();
}
}

const nlohmann::json& BuildInfo::mainBundleInfo()
{
    static const nlohmann::json info = {
        {"OrvaneDriveVersion", MainBundleInfo::kOrvaneDriveVersion},
        {"OrvanePatch", MainBundleInfo::kOrvanePatch},
        {"CFBundleVersion", MainBundleInfo::kBundleVersion},
        {"GitRevision", MainBundleInfo::kGitRevision},
        {"TeamIdentifierPrefix", MainBundleInfo::kTeamIdentifierPrefix},
        {"OrvaneBuildType", MainBundleInfo::kBuildType},
    };
    return info;
}

std::string BuildInfo::appVersionFrom(const nlohmann::json& bundleInfo)
{
    return textValue(bundleInfo, "OrvaneDriveVersion") + "." + textValue(bundleInfo, "OrvanePatch");
}

std::string BuildInfo::appBuildNumberFrom(const nlohmann::json& bundleInfo)
{
    std::string version = textValue(bundleInfo, "CFBundleVersion");
    auto at = version.rfind('_');
    return at == std::string::npos ? version : version.substr(at + 1);
}

std::string BuildInfo::versionWithBuildNumber(const std::string& version, const std::string& buildNumber)
{
    return buildNumber.empty() ? version : version + "_" + buildNumber;
}

std::string BuildInfo::osArchFor(const std::string& machine)
{
    if (machine == "x86_64")
        return "64bit (Intel)";
    if (machine == "arm64" || machine == "aarch64")
        return "64bit (ARM)";
    return "32bit";
}

std::string BuildInfo::osVersionFromOsRelease(const std::string& osRelease)
{
    std::istringstream lines(osRelease);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("VERSION_ID="))
            continue;
        std::string value = line.substr(11);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::string BuildInfo::appVersion()
{
    static const std::string value = appVersionFrom(mainBundleInfo());
    return value;
}

std::string BuildInfo::appBuildNumber()
{
    static const std::string value = appBuildNumberFrom(mainBundleInfo());
    return value;
}

std::string BuildInfo::appVersionWithBuildNumber()
{
    return versionWithBuildNumber(appVersion(), appBuildNumber());
}

std::string BuildInfo::orvaneFSVersion()
{
    static const std::string value = [] {
        // Only a process that has the FUSE library loaded (the file-system daemon) has a version to give.
        using VersionFunction = const char* (*)();
        auto function = reinterpret_cast<VersionFunction>(::dlsym(RTLD_DEFAULT, "fuse_pkgversion"));
        const char* version = function != nullptr ? function() : nullptr;
        return version != nullptr ? std::string(version) : std::string();
    }();
    return value;
}

std::string BuildInfo::osVersion()
{
    static const std::string value = [] {
        std::ifstream file("/etc/os-release");
        if (!file)
            file.open("/usr/lib/os-release");
        if (!file)
            return std::string();
        std::ostringstream text;
        text << file.rdbuf();
        return osVersionFromOsRelease(text.str());
    }();
    return value;
}

std::string BuildInfo::osArch()
{
    static const std::string value = [] {
        utsname name{};
        return osArchFor(::uname(&name) == 0 ? std::string(name.machine) : std::string());
    }();
    return value;
}

std::string BuildInfo::gitRevision()
{
    static const std::string value = textValue(mainBundleInfo(), "GitRevision");
    return value;
}

std::string BuildInfo::teamIdentifierPrefix()
{
    static const std::string value = textValue(mainBundleInfo(), "TeamIdentifierPrefix");
    return value;
}

std::string BuildInfo::fpAppGroupIdentifier()
{
    static const std::string value = teamIdentifierPrefix() + "group.com.orvane.DesktopApp";
    return value;
}

std::string BuildInfo::fuseAppGroupIdentifier()
{
    static const std::string value = teamIdentifierPrefix() + "group.com.orvane.Orvane-Drive";
    return value;
}
