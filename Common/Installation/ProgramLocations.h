// Where the programs of this installation are, found from the path of the one that runs. The package puts
// every program in one folder (/usr/lib/orvane-connect), so each finds the others beside it. A build tree
// puts each program in the build folder of its sources (App/OrvaneConnect, CLI/orvanecli, ...) below the
// folder that holds the build's CMakeCache.txt: there a program not beside the running one is looked for in
// its own build folder. Header-only, so that the login item, which links no library, uses it too.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <optional>

// The programs of the product that find each other.
enum class InstalledProgram {
    application,      // OrvaneConnect
    commandLineTool,  // orvanecli
    launcherHelper,   // OrvaneLauncherHelper
    uninstaller,      // OrvaneUninstaller
    driveDaemon,      // OrvaneDriveFS
};

// Stateless. Thread-safe: all functions.
class ProgramLocations {
public:
    static constexpr const char* kBuildTreeMarker = "CMakeCache.txt";

    // The program's file name, as its target builds it.
    static const char* fileName(InstalledProgram program)
    {
        switch (program) {
        case InstalledProgram::application: return "OrvaneConnect";
        case InstalledProgram::commandLineTool: return "orvanecli";
        case InstalledProgram::launcherHelper: return "OrvaneLauncherHelper";
        case InstalledProgram::uninstaller: return "OrvaneUninstaller";
        case InstalledProgram::driveDaemon: return "OrvaneDriveFS";
        }
        return "";
    }
    // The program's folder in a build tree, relative to the tree's top (the folder of its sources).
    static std::filesystem::path buildFolder(InstalledProgram program)
    {
        switch (program) {
        case InstalledProgram::application: return "App";
        case InstalledProgram::commandLineTool: return "CLI";
        case InstalledProgram::launcherHelper: return "LauncherHelper";
        case InstalledProgram::uninstaller: return "Uninstaller";
        case InstalledProgram::driveDaemon: return "FileSystem/Program";
        }
        return {};
    }

    // The path of `wanted` for the program `running` at `runningProgram` (an absolute path, links
    // resolved): beside it when something is there; else, when `running` lies in its own build folder of
    // a build tree and `wanted` was built in that tree, the build's program; else beside it (where the
    // package has it), whether or not it is there. Empty for an empty or relative `runningProgram`.
    static std::filesystem::path of(InstalledProgram wanted, InstalledProgram running,
                                    const std::filesystem::path& runningProgram)
    {
        if (runningProgram.empty() || !runningProgram.is_absolute())
            return {};
        const auto folder = runningProgram.parent_path();
        const auto beside = folder / fileName(wanted);
        if (isPresent(beside))
            return beside;
        if (auto top = buildTreeTop(folder, running)) {
            auto built = *top / buildFolder(wanted) / fileName(wanted);
            if (isPresent(built))
                return built;
        }
        return beside;
    }

    // The top of the build tree whose build folder of `running` is `folder`, if it is one.
    static std::optional<std::filesystem::path> buildTreeTop(const std::filesystem::path& folder, InstalledProgram running)
    {
        const auto own = buildFolder(running);
        auto top = folder.lexically_normal();
        if (!top.has_filename())
            top = top.parent_path();
        const auto depth = std::distance(own.begin(), own.end());
        for (auto component = own.end(); component != own.begin();) {
            --component;
            if (top.filename() != *component)
                return std::nullopt;
            top = top.parent_path();
        }
        if (depth == 0 || top.empty())
            return std::nullopt;
        struct stat status {};
        if (::stat((top / kBuildTreeMarker).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return std::nullopt;
        return top;
    }

private:
    static bool isPresent(const std::filesystem::path& path)
    {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
    }
};
