// The system-wide part of uninstalling: the package manager removes the package "orvane-connect" (the
// programs, the nautilus module, the desktop entry, the polkit action). OrvaneUninstallHelper does it
// as root; the uninstaller starts it through pkexec, whose polkit action asks for an administrator, and
// only the helper installed by the package is ever started.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Stateless.
class PackageRemoval {
public:
    static constexpr const char* kPackageName = "orvane-connect";
    // Where the package installs the programs (and so the only place the helper runs from).
    static constexpr const char* kInstallationFolder = "/usr/lib/orvane-connect";
    static constexpr const char* kHelperName = "OrvaneUninstallHelper";
    static constexpr const char* kAuthorizationProgram = "/usr/bin/pkexec";
    // pkexec's exit statuses when the administrator's authentication was refused or dismissed.
    static constexpr int kNotAuthorized = 127;
    static constexpr int kAuthenticationDismissed = 126;

    // The helper's one command: the package manager with the package's name, nothing from outside.
    static std::vector<std::string> removalCommand() { return {"/usr/bin/dpkg", "--remove", kPackageName}; }
    static std::filesystem::path installedHelper() { return std::filesystem::path(kInstallationFolder) / kHelperName; }
    // The uninstaller's command that starts the helper: pkexec with the helper's absolute path, no
    // argument for the helper.
    static std::vector<std::string> helperCommand() { return {kAuthorizationProgram, installedHelper().string()}; }
};
