// Makes the tool reachable by name from a shell: at every start of the application a symbolic link
// "orvanecli" in the user's ~/.local/bin points at this installation's tool (beside the application's
// executable in the package, in its own build folder in a build tree:
// Common/Installation/ProgramLocations.h). It never removes or replaces an existing entry, asks for no
// rights and reports only through the log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Known to the rest of the code as OVCommandLineToolInstaller. Thread: the caller's (start-up).
class CommandLineToolInstaller {
public:
    static constexpr const char* kCommandLineToolName = "orvanecli";

    // destination: the folder that receives the link (default: ~/.local/bin of $HOME, else the
    // account's home). executablePath: the application's executable (default: /proc/self/exe).
    CommandLineToolInstaller(std::optional<std::filesystem::path> destination = std::nullopt,
                             std::optional<std::filesystem::path> executablePath = std::nullopt);

    void installCommandLineTool() const;

    std::filesystem::path linkPath() const { return m_commandLineToolDestination / kCommandLineToolName; }
    // This installation's tool, or none when the executable cannot be found.
    std::optional<std::filesystem::path> targetPath() const;

    static std::filesystem::path defaultDestination();

private:
    // Set once in the constructor.
    std::filesystem::path m_commandLineToolDestination;
    std::optional<std::filesystem::path> m_executablePath;
};

using OVCommandLineToolInstaller = CommandLineToolInstaller;
