// Where the per-user items of an installation are, found by the same rules the programs that made them
// use (the home folder, the XDG folders, the application-support folder): nothing here comes from
// outside input. Each item has the folder it must stay inside when it is removed.
#pragma once

#include <filesystem>
#include <vector>

// Value type.
struct UninstallerLocations {
    static constexpr const char* kDesktopEntryName = "com.orvane.OrvaneConnect.desktop";
    static constexpr const char* kCommandLineToolName = "orvanecli";
    static constexpr const char* kInstanceLockName = "OrvaneConnect.lock";
    static constexpr const char* kTemporaryFolderName = "OrvaneConnect";
    // The product's programs, which live together in the installation folder.
    static constexpr const char* kApplicationProgram = "OrvaneConnect";
    static constexpr const char* kLeftoverPrograms[] = {"OrvaneDriveFS", "orvanecli", "OrvaneLauncherHelper",
                                                        "OrvaneSyncService"};
    // The file in the support folder in which the application names the sync engine it started (its pid
    // and start time): the engine may run a program from elsewhere, so it is found through this file.
    static constexpr const char* kSyncEnginePidFileName = "SyncService.pid";

    std::filesystem::path installationFolder;  // the folder of the running uninstaller
    std::filesystem::path home;
    std::filesystem::path configHome;   // $XDG_CONFIG_HOME, default ~/.config
    std::filesystem::path dataHome;     // $XDG_DATA_HOME, default ~/.local/share
    std::filesystem::path temporaryBase;  // $TMPDIR, default /tmp
    std::filesystem::path applicationSupport;  // the application-support folder (empty: none)
    std::vector<std::filesystem::path> supportFolders;  // "OrvaneConnect" and the older "Orvane Drive"

    // From the environment and the running program; empty paths where nothing is known.
    static UninstallerLocations fromEnvironment();

    std::filesystem::path autostartEntry() const { return configHome / "autostart" / kDesktopEntryName; }
    std::filesystem::path urlSchemeEntry() const { return dataHome / "applications" / kDesktopEntryName; }
    std::filesystem::path mimeAppsList() const { return configHome / "mimeapps.list"; }
    std::filesystem::path commandLineToolLink() const { return home / ".local" / "bin" / kCommandLineToolName; }
    std::filesystem::path userDefaultsFolder() const;
    std::filesystem::path temporaryFolder() const { return temporaryBase / kTemporaryFolderName; }
    std::filesystem::path localizationFile() const;
    std::filesystem::path instanceLock() const;
    // The sync engine's pid file in each support folder.
    std::vector<std::filesystem::path> syncEnginePidFiles() const;
    // The folder that holds the application-support folder (the base its removal stays inside).
    std::filesystem::path applicationSupportBase() const { return applicationSupport.parent_path(); }
    std::filesystem::path applicationProgram() const { return installationFolder / kApplicationProgram; }
    std::vector<std::filesystem::path> leftoverPrograms() const;
};
