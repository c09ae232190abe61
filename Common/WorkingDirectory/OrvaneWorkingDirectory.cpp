// URL operations of the working directory; see the header.
#include "Common/WorkingDirectory/OrvaneWorkingDirectory.h"

#include <cstdlib>
#include <string>

#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Common/WorkingDirectory/OVWorkingDirectory.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"

namespace fs = std::filesystem;

namespace {
// When the machine has no application-support folder, createdPath() has no value and this gives
// the empty path, which callers test for themselves or leave to below().
fs::path applicationSupportBase()
{
    return ApplicationSupportPaths::createdPath().value_or(fs::path());
}

// Appends components to a base; an empty base (no application-support folder) stays empty so that no
// relative path is ever answered.
fs::path below(const fs::path& base, std::initializer_list<std::string> components)
{
    if (base.empty())
        return {};
    fs::path result = base;
    // Since operator/= drops everything before an absolute component, a component that comes from
    // a caller has to pass isPlainComponent() first. With base "/a" and {"Private", "k"} the
    // result is "/a/Private/k".
    for (const auto& component : components)
        result /= component;
    return result;
}
}

fs::path OrvaneWorkingDirectory::applicationSupportURL() const
{
    fs::path base = applicationSupportBase();
    if (base.empty())
        return {};
    // Existence is tested on each call and nothing is remembered, so a rename of the older folder
    // by another process shows in the next answer.
    fs::path current = base / OrvaneDriveWorkingDirectory::kSupportFolderName;
    if (ApplicationSupportPaths::itemExists(current))
        return current;
    return base / OrvaneDriveWorkingDirectory::kOldSupportFolderName;
}

fs::path OrvaneWorkingDirectory::ensureDirectoryExists(const fs::path& url)
{
    // An empty path passes through untouched. The result of the creation is dropped, so a caller
    // notices a failure only when it uses the path.
    if (!url.empty() && !ApplicationSupportPaths::itemExists(url))
        (void)ApplicationSupportPaths::createDirectories(url);
    return url;
}

fs::path OrvaneWorkingDirectory::finderExtensionSandboxURL() const
{
    return applicationSupportContainerURL();
}

fs::path OrvaneWorkingDirectory::applicationSupportContainerURL() const
{
    return below(applicationSupportBase(), {OrvaneDriveWorkingDirectory::kSupportFolderName});
}

fs::path OrvaneWorkingDirectory::nonSandboxContainerURL() const
{
    std::string path = applicationSupportURL().string();
    const std::string container = "/Library/Containers/" + finderExtensionBundleId + "/Data";
    // The search goes on from the cut, so a container part that directly follows another is
    // removed too. With the id "X", "/h/Library/Containers/X/Data/s" becomes "/h/s".
    for (auto at = path.find(container); at != std::string::npos; at = path.find(container, at))
        path.erase(at, container.size());
    return fs::path(path);
}

std::optional<fs::path> OrvaneWorkingDirectory::externalPreferencesURL(const std::string& key) const
{
    if (!ApplicationSupportPaths::isPlainComponent(key))
        return std::nullopt;
    // When neither support folder exists, applicationSupportURL() names the older one, so these
    // folders are then created below "Orvane Drive".
    fs::path folder = ensureDirectoryExists(below(applicationSupportURL(), {"Private", key}));
    return below(folder, {"externalPreferences.plist"});
}

std::optional<fs::path> OrvaneWorkingDirectory::databaseURL(const std::string& driveId) const
{
    if (!ApplicationSupportPaths::isPlainComponent(driveId))
        return std::nullopt;
    fs::path folder = ensureDirectoryExists(below(applicationSupportURL(), {"Private", "Storage", driveId}));
    return below(folder, {"OrvaneConnect.db"});
}

fs::path OrvaneWorkingDirectory::uninstallerLocalizationPath() const
{
    return below(ensureDirectoryExists(applicationSupportURL()), {"uninstallerLocalization.plist"});
}

fs::path OVWorkingDirectory::finderExtensionSandboxPath()
{
    return OrvaneWorkingDirectory{}.finderExtensionSandboxURL();
}

fs::path OVWorkingDirectory::applicationSupportContainerURL()
{
    return OrvaneWorkingDirectory{}.applicationSupportContainerURL();
}

fs::path OVWorkingDirectory::nonSandboxContainerURL()
{
    // The default-constructed object carries kFinderExtensionBundleId, so only that extension's
    // container part is cut out.
    return OrvaneWorkingDirectory{}.nonSandboxContainerURL();
}

fs::path OVWorkingDirectory::usersURL()
{
    // A demo whose home lies in a run folder of its own names that run folder; anything but an absolute
    // path leaves the machine's folder.
    if (const char* folder = std::getenv(kUsersFolderVariable); folder && folder[0] == '/') {
        // Normalising folds "..", "." and doubled slashes but keeps a trailing slash, which the
        // loop strips; the size test keeps "/" itself from becoming empty. "/tmp/run/../x/" gives
        // "/tmp/x".
        std::string path = fs::path(folder).lexically_normal().string();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    return "/home";
}

std::optional<fs::path> OVWorkingDirectory::databaseURLWithDriveID(const std::string& driveId)
{
    return OrvaneWorkingDirectory{}.databaseURL(driveId);
}

fs::path OVWorkingDirectory::uninstallerLocalizationPath() const
{
    return OrvaneWorkingDirectory{}.uninstallerLocalizationPath();
}
