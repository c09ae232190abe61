// Class-level entry points of the working directory for the older code; each uses an
// OrvaneWorkingDirectory made with the file-manager extension's bundle identifier.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// No state; thread-safe: all methods.
class OVWorkingDirectory {
public:
    static std::filesystem::path finderExtensionSandboxPath();
    static std::filesystem::path applicationSupportContainerURL();
    static std::filesystem::path nonSandboxContainerURL();
    // The folder that holds the users' home folders.
    static std::filesystem::path usersURL();
    static std::optional<std::filesystem::path> databaseURLWithDriveID(const std::string& driveId);
    std::filesystem::path uninstallerLocalizationPath() const;
};
