// Checks at every start, before any drive is mounted, that this machine can mount FUSE volumes: the
// device /dev/fuse opens for reading and writing, the kernel lists the "fuse" file system, and
// fusermount3 is installed (setuid root unless the application itself runs as root) and reports
// version 3. When anything is missing the user sees one alert naming it, and the application mounts
// nothing in this run.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Shell/DKShellRunnerProtocol.h"

// What the check found missing, in the order the alert names them.
enum class OVFuseProblem {
    deviceNotOpenable,     // /dev/fuse is absent or does not open read-write
    fileSystemNotListed,   // "fuse" is not in /proc/filesystems
    mountProgramMissing,   // no fusermount3
    mountProgramNotSetuid, // fusermount3 is not setuid root (and we are not root)
    mountProgramVersion,   // fusermount3 -V failed or reports another major version than 3
};

std::string toString(OVFuseProblem problem);

// Stateless apart from its construction values. Runs on the main thread during start-up; blocks it
// while fusermount3 -V runs and while the alert is shown.
class OVFuseKextVerifier {
public:
    // Shows one modal alert (message, informative text, buttons) and answers the chosen button.
    using AlertPresenter = std::function<int(const std::string& messageText, const std::string& informativeText,
                                             const std::vector<std::string>& buttons)>;

    static constexpr const char* kAlertMessage = "OrvaneConnect cannot mount your drives";
    static constexpr const char* kAlertButton = "OK";

    // `root`: the file-system root the paths are read below ("/" in the application; tests give a fake
    // root). `runner` runs fusermount3 -V. `runsAsRoot`: whether the
    // application runs with uid 0, so that fusermount3 needs no setuid bit.
    OVFuseKextVerifier(std::shared_ptr<DKShellRunnerProtocol> runner, AlertPresenter presenter,
                       std::filesystem::path root = "/", bool runsAsRoot = false);

    // Runs the checks; when anything is missing, logs it, shows the alert and answers false (the caller
    // then mounts nothing). True when FUSE is ready.
    bool verifyKextVersion();

    // The checks alone, without alert: the problems found, empty when FUSE is ready.
    std::vector<OVFuseProblem> problems() const;
    // The alert's informative text for the problems: one line each.
    static std::string describe(const std::vector<OVFuseProblem>& problems);
    // The version number printed by "fusermount3 -V" ("fusermount3 version: 3.14.0" -> "3.14.0"); "" when
    // the output carries none.
    static std::string parseVersion(const std::string& output);

private:
    std::filesystem::path findMountProgram() const;

    // Set once in the constructor.
    const std::shared_ptr<DKShellRunnerProtocol> m_runner;
    const AlertPresenter m_presenter;
    const std::filesystem::path m_root;
    const bool m_runsAsRoot;
};
