// The running instances of the application, found among this user's processes: a process whose
// executable is the application's program and whose application-support folder (from its environment)
// is the one this tool reads its ports file from. Another user's application, or one that serves
// another data folder, is not ours to call.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Value type.
struct RunningApplication {
    pid_t pid = 0;
    std::optional<std::chrono::system_clock::time_point> launchDate;
    bool finishedLaunching = false;  // its ports file has been written since it started
};

// What the executor needs: the running applications of one bundle identifier.
class RunningApplicationsProviding {
public:
    virtual ~RunningApplicationsProviding() = default;
    // Thread: any.
    virtual std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) const = 0;
};

// Reads /proc. Thread-safe: all methods.
class RunningApplicationsProvider : public RunningApplicationsProviding {
public:
    static constexpr const char* kApplicationBundleIdentifier = "com.orvane.Orvane-Drive";
    static constexpr const char* kApplicationExecutableName = "OrvaneConnect";

    // applicationSupportFolder: this tool's (the application must serve the same one); portsFile: the
    // file whose date tells that an instance finished launching.
    RunningApplicationsProvider(std::filesystem::path applicationSupportFolder, std::filesystem::path portsFile,
                                std::filesystem::path procRoot = "/proc");

    std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier) const override;

    // The application-support folder a process with this environment ("NAME=value" entries) uses, by the
    // rule of the application: $ORVANE_DATA_HOME, else $XDG_DATA_HOME/Orvane, else
    // <home>/.local/share/Orvane (home: $HOME, else the account's); only absolute values count.
    static std::optional<std::filesystem::path> applicationSupportFolderOf(const std::vector<std::string>& environment,
                                                                           uid_t uid);

private:
    // Set once in the constructor.
    const std::filesystem::path m_applicationSupportFolder;
    const std::filesystem::path m_portsFile;
    const std::filesystem::path m_procRoot;
};
