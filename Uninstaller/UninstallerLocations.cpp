/*
 * Works out the paths an uninstall acts on. fromEnvironment() fills the fields once from the
 * running program, the environment and the platform's path helpers, and most other methods only
 * join names to those fields. What cannot be determined stays empty, and several methods pass that
 * emptiness on instead of building a relative path.
 */
#include "Uninstaller/UninstallerLocations.h"

#include <cstdlib>

#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/Paths/HomeFolder.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Uninstaller/OVUninstallerLocalizationLoader.h"

namespace {
std::filesystem::path absoluteVariable(const char* name, const std::filesystem::path& fallback)
{
    // A relative value is ignored: XDG_CONFIG_HOME=config gives the fallback, since it would
    // otherwise depend on the current folder.
    const char* value = std::getenv(name);
    if (value && value[0] == '/')
        return std::filesystem::path(value).lexically_normal();
    return fallback;
}
}  // namespace

UninstallerLocations UninstallerLocations::fromEnvironment()
{
    UninstallerLocations locations;
    std::error_code error;
    // The link names the program's real file, however it was started. When that file is already
    // deleted the kernel appends " (deleted)" to the file name, which parent_path() drops.
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        locations.installationFolder = self.parent_path();
    locations.home = HomeFolder::path();
    std::filesystem::path home = locations.home;
    // An empty home must stay empty here: joining it would give the relative path ".config".
    locations.configHome = absoluteVariable("XDG_CONFIG_HOME", home.empty() ? home : home / ".config");
    locations.dataHome = absoluteVariable("XDG_DATA_HOME", home.empty() ? home : home / ".local" / "share");
    locations.temporaryBase = absoluteVariable("TMPDIR", "/tmp");
    if (auto support = ApplicationSupportPaths::path()) {
        locations.applicationSupport = support->lexically_normal();
        // The order matters: instanceLock() takes the first folder, the current one.
        locations.supportFolders = {locations.applicationSupport / ApplicationSupportPaths::kSupportFolderName,
                                    locations.applicationSupport / ApplicationSupportPaths::kOldSupportFolderName};
    }
    return locations;
}

std::filesystem::path UninstallerLocations::userDefaultsFolder() const { return UserDefaults::defaultFolder(); }

std::filesystem::path UninstallerLocations::localizationFile() const
{
    auto folder = ApplicationSupportPaths::supportFolder();
    return folder ? *folder / OVUninstallerLocalizationLoader::kFileName : std::filesystem::path();
}

std::filesystem::path UninstallerLocations::instanceLock() const
{
    return supportFolders.empty() ? std::filesystem::path() : supportFolders.front() / kInstanceLockName;
}

std::vector<std::filesystem::path> UninstallerLocations::syncEnginePidFiles() const
{
    std::vector<std::filesystem::path> files;
    for (const auto& folder : supportFolders)
        files.push_back(folder / kSyncEnginePidFileName);
    return files;
}

std::vector<std::filesystem::path> UninstallerLocations::leftoverPrograms() const
{
    std::vector<std::filesystem::path> programs;
    // Without this check the bare names would become paths relative to the current folder.
    if (installationFolder.empty())
        return programs;
    for (const char* name : kLeftoverPrograms)
        programs.push_back(installationFolder / name);
    return programs;
}
