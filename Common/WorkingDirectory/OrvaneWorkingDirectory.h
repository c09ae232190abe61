// The URL side of the working directory: the support folder as the newer code finds it, the per-drive
// database file and external preferences, and the uninstaller's texts. Everything roots in
// <application-support folder>/"OrvaneConnect" ("Orvane Drive" for installations that were never renamed).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Value type; thread-safe: all methods (they read the environment and touch the file system). No method
// fails: folder creation failures are swallowed and the path is answered anyway. A path is empty only when
// the machine gives no application-support folder at all.
struct OrvaneWorkingDirectory {
    static constexpr const char* kFinderExtensionBundleId = "com.orvane.Orvane-Drive.FinderSyc.OrvaneFinderSync";

    std::string finderExtensionBundleId = kFinderExtensionBundleId;

    // <application support>/"OrvaneConnect" when an item exists there, else <application support>/
    // "Orvane Drive" (neither tested nor created). The application-support folder itself is created.
    std::filesystem::path applicationSupportURL() const;
    // Creates the folder with its missing parents (0700) when nothing exists there; answers the path.
    static std::filesystem::path ensureDirectoryExists(const std::filesystem::path& url);
    // The support folder as the file-manager extension sees it. Processes are not sandboxed here, so it
    // is the same folder as applicationSupportContainerURL(); nothing is created.
    std::filesystem::path finderExtensionSandboxURL() const;
    // <application support>/"OrvaneConnect", without the fallback to the older name; not created.
    std::filesystem::path applicationSupportContainerURL() const;
    // applicationSupportURL() with every sandbox-container part removed.
    std::filesystem::path nonSandboxContainerURL() const;
    // applicationSupportURL()/Private/<key>/externalPreferences.plist; the folder is created. Nothing when
    // the key is not a single path component.
    std::optional<std::filesystem::path> externalPreferencesURL(const std::string& key) const;
    // applicationSupportURL()/Private/Storage/<drive id>/OrvaneConnect.db; the folder is created. Nothing
    // when the drive id is not a single path component.
    std::optional<std::filesystem::path> databaseURL(const std::string& driveId) const;
    // applicationSupportURL() (created)/uninstallerLocalization.plist.
    std::filesystem::path uninstallerLocalizationPath() const;
};
