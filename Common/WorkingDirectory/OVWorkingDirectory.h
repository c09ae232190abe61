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
    // The variable that names another users folder (an absolute path), for runs whose homes lie elsewhere.
    static constexpr const char* kUsersFolderVariable = "ORVANE_USERS_FOLDER";

    // The folder that holds the users' home folders: "/home", or the absolute path kUsersFolderVariable
    // names. The file-manager extension offers local folders under it to be connected.
    static std::filesystem::path usersURL();
    static std::optional<std::filesystem::path> databaseURLWithDriveID(const std::string& driveId);
    std::filesystem::path uninstallerLocalizationPath() const;
};
