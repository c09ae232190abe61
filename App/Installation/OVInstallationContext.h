// Where the running installation is: the folder of the application's program (its "bundle") and the
// application-support folder it uses.
#pragma once

#include <filesystem>

#include "Common/Installation/ProgramLocations.h"

// Value type.
struct OVInstallationContext {
    static constexpr const char* kApplicationName = "OrvaneConnect";

    std::filesystem::path bundlePath;              // the folder that holds the OrvaneConnect program
    std::filesystem::path applicationSupportPath;  // <application support>/OrvaneConnect

    // Where this installation has the program (beside OrvaneConnect in the package, in its own build
    // folder in a build tree); empty without a bundle path.
    std::filesystem::path program(InstalledProgram program) const
    {
        if (bundlePath.empty())
            return {};
        return ProgramLocations::of(program, InstalledProgram::application, bundlePath / kApplicationName);
    }

    // From the running program (/proc/self/exe) and the environment.
    static OVInstallationContext current();
};
