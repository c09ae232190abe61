// Where the running installation is: the folder of the application's program (its "bundle") and the
// application-support folder it uses.
#pragma once

#include <filesystem>

// Value type.
struct OVInstallationContext {
    static constexpr const char* kApplicationName = "OrvaneConnect";

    std::filesystem::path bundlePath;              // the folder that holds the OrvaneConnect program
    std::filesystem::path applicationSupportPath;  // <application support>/OrvaneConnect
    // The user's desktop entries ($XDG_DATA_HOME/applications, default ~/.local/share/applications) and
    // default-application list ($XDG_CONFIG_HOME/mimeapps.list, default ~/.config/mimeapps.list); empty
    // when no home is known.
    std::filesystem::path applicationsFolder;
    std::filesystem::path mimeAppsListPath;

    // From the running program (/proc/self/exe) and the environment.
    static OVInstallationContext current();
};
