// Where the running installation is: the folder of the application's program (its "bundle") and the
// application-support folder it uses.
#pragma once

#include <filesystem>

// Value type.
struct OVInstallationContext {
    static constexpr const char* kApplicationName = "OrvaneConnect";

    std::filesystem::path bundlePath;              // the folder that holds the OrvaneConnect program
    std::filesystem::path applicationSupportPath;  // <application support>/OrvaneConnect

    // From the running program (/proc/self/exe) and the environment.
    static OVInstallationContext current();
};
