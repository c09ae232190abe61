// What the application does when it runs a version other than the one that ran last time (an update
// installed by the package manager): it logs the change and, when the file manager that runs is older
// than the file-manager module now installed, asks it to quit (`nautilus -q`) so its next start loads the
// new module. A file manager that started after the module was installed already has it and is left alone.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include <sys/types.h>

#include "App/Updates/OVAutoUpdaterDelegate.h"

class DKShellRunnerProtocol;

// Owner: the application delegate. Thread-safe: all methods.
class AppVersionChangeHandler final : public OVAutoUpdaterDelegate {
public:
    static constexpr const char* kFileManagerProgram = "nautilus";

    // moduleFile: the installed file-manager module; procRoot: where the processes are listed.
    AppVersionChangeHandler(std::shared_ptr<DKShellRunnerProtocol> shell, std::filesystem::path moduleFile,
                            std::filesystem::path procRoot = "/proc");

    // The file managers of this user that started before the module file last changed.
    std::vector<pid_t> outdatedFileManagers() const;

    void autoUpdaterDidDetectVersionChange(OVAutoUpdater& updater, const std::optional<std::string>& previousVersion,
                                           const std::string& newVersion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKShellRunnerProtocol> m_shell;
    const std::filesystem::path m_moduleFile;
    const std::filesystem::path m_procRoot;
};
