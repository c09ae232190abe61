// Removes, as the user, what an installation left in the user's account: the product's leftover
// processes (also the sync engine the application started, named by its pid file), its mounted drives
// ("fuse.orvanefs" below the home folder, of this user), the autostart and URL-scheme entries with the
// application's lines of mimeapps.list, the orvanecli link, the keychain items, and, when asked, the data
// folders (application support, settings, temporary folder). Every removal stays inside its folder and
// never follows a symbolic link.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Uninstaller/UninstallerLocations.h"

struct UninstallReport {
    std::vector<std::string> removed;  // what went, one line each
    std::vector<std::string> stayed;   // what could not be removed, with the reason
    bool complete() const { return stayed.empty(); }
};

// One run; the caller's thread.
class UserItemsRemover {
public:
    enum class Data { keep, remove };
    static constexpr auto kProcessGrace = std::chrono::seconds(5);  // from SIGTERM to SIGKILL
    static constexpr auto kUnmountTimeout = std::chrono::seconds(30);

    explicit UserItemsRemover(UninstallerLocations locations);

    // Whether the application runs for this user: its instance lock is held, or a process of this user
    // runs the installation's OrvaneConnect.
    bool applicationIsRunning() const;
    // Removes every item (the data folders only with Data::remove); one failure never stops the rest.
    UninstallReport run(Data data) const;

    // The mount points of this user's drives below the home folder, from the mount table's text
    // (/proc/self/mountinfo's format).
    static std::vector<std::string> drivesMountedBelow(const std::string& mountInfo, const std::string& home, uid_t uid);

private:
    void endLeftoverProcesses(UninstallReport& report) const;
    void unmountDrives(UninstallReport& report) const;
    void removeDesktopEntries(UninstallReport& report) const;
    void removeCommandLineToolLink(UninstallReport& report) const;
    void removeKeychainItems(UninstallReport& report) const;
    void removeDataFolders(UninstallReport& report) const;
    void removeItem(const std::filesystem::path& base, const std::filesystem::path& path, UninstallReport& report) const;

    // Set once in the constructor.
    const UninstallerLocations m_locations;
};
