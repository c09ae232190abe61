// Builds, without starting them, the two child-process tasks of a drive: its file-system daemon and the
// forced unmount of its volume. The daemon program is $ORVANE_DRIVEFS_PROGRAM when set, else the
// installed "OrvaneDriveFS" next to the application's executable.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"

// A program and its argv[1...]; nothing else is set (the child inherits environment and streams).
struct DriveTask {
    std::string program;
    std::vector<std::string> arguments;
};

// Stateless after construction. Thread-safe: all methods.
class DKDriveTasksFactory {
public:
    static constexpr const char* kProgramEnvironmentVariable = "ORVANE_DRIVEFS_PROGRAM";
    static constexpr const char* kDaemonProgramName = "OrvaneDriveFS";

    struct Configuration {
        std::function<std::optional<std::string>()> apiEndpoint;            // the server's request endpoint
        std::function<std::optional<std::string>()> notificationsEndpoint;  // its publisher endpoint
        std::function<bool()> uiNotificationsEnabled;                       // none: false
        std::function<std::optional<std::string>()> languageCode;           // none: no language pair
        std::optional<std::string> daemonProgram;  // none: the environment variable, then the installed one
        std::string unmountProgram = "fusermount3";
    };

    explicit DKDriveTasksFactory(Configuration configuration);

    // 8 arguments, or 10 with "-AppleLanguages" "(<code>)" when a language is chosen.
    DriveTask connectTask(const Drive& drive) const;
    // The unmount tool with "-u", "-z" and the mount point as one argument (lazy: a busy volume still goes).
    DriveTask forceUnmountTask(const Drive& drive) const;
    std::string daemonProgram() const;

private:
    // Set once in the constructor.
    const Configuration m_configuration;
};
