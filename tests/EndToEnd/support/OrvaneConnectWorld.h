// Real processes of the product in a temporary home: OrvaneConnect in a process group of its own, the
// command-line tool run to its end, and the files a launched installation already holds (client id and
// language, so the first launch does not end in its language restart). Every child is stopped, and the
// folder removed, when the world goes, also when a test fails.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/Common/IPC/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace orvane_test {

using namespace std::chrono_literals;

constexpr auto kProcessTimeout = std::chrono::seconds(45);  // start-up under sanitizers on a loaded machine

inline std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A child process in a group of its own; killed with its group when it is still running at the end.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { killGroup(); }

    // Starts the program with exactly the environment given; output (and errors) go to outputFile, input
    // comes from inputFile (or /dev/null).
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               std::vector<std::string> environment, const std::filesystem::path& outputFile,
               const std::optional<std::filesystem::path>& inputFile = std::nullopt)
    {
        std::vector<std::string> argvStrings{program};
        argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : argvStrings)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        auto output = outputFile.string();
        auto input = inputFile ? inputFile->string() : std::string("/dev/null");
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        m_exited = false;
        return m_pid > 0;
    }

    pid_t pid() const { return m_pid; }

    // The exit status (128 + signal when killed), or none when it did not end in time.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        if (m_pid <= 0)
            return std::nullopt;
        if (m_exited)
            return m_status;
        const bool ended = waitFor(
            [&] {
                int status = 0;
                if (waitpid(m_pid, &status, WNOHANG) != m_pid)
                    return false;
                m_exited = true;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            },
            timeout, 20ms);
        return ended ? std::optional<int>(m_status) : std::nullopt;
    }

    void killGroup()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_exited = true;
        }
    }

private:
    pid_t m_pid = 0;
    bool m_exited = false;
    int m_status = -1;
};

// True once no process has the pid any more (bounded); pids <= 0 are refused.
inline bool waitUntilGone(pid_t pid, std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return false;
    return waitFor([pid] { return ::kill(pid, 0) != 0; }, timeout, 20ms);
}

class OrvaneConnectWorld {
public:
    static constexpr const char* kStandardDefaultsSuite = "com.orvane.Orvane-Drive";

    OrvaneConnectWorld()
    {
        for (const char* folder : {"home", "data", "config", "share", "run", "daemon"})
            std::filesystem::create_directories(root() / folder);
        std::filesystem::permissions(root() / "run", std::filesystem::perms::owner_all);
        m_environment = {
            "HOME=" + (root() / "home").string(),
            "ORVANE_DATA_HOME=" + (root() / "data").string(),
            "XDG_CONFIG_HOME=" + (root() / "config").string(),
            "XDG_DATA_HOME=" + (root() / "share").string(),
            "XDG_RUNTIME_DIR=" + (root() / "run").string(),
            "PATH=/usr/local/bin:/usr/bin:/bin",
        };
        for (const char* inherited : {"DBUS_SESSION_BUS_ADDRESS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(inherited))
                m_environment.push_back(std::string(inherited) + "=" + value);
        }
    }

    ~OrvaneConnectWorld()
    {
        application.killGroup();
        // A daemon started by the application runs in a group of its own.
        for (const auto& entry : std::filesystem::directory_iterator(root() / "daemon")) {
            if (entry.path().extension() != ".pid")
                continue;
            pid_t pid = 0;
            std::ifstream(entry.path()) >> pid;
            if (pid > 0 && ::kill(pid, 0) == 0)
                ::kill(pid, SIGKILL);
        }
    }

    const std::filesystem::path& root() const { return m_folder.path(); }
    std::filesystem::path supportFolder() const { return root() / "data" / "OrvaneConnect"; }
    std::filesystem::path homeFolder() const { return root() / "home"; }
    std::filesystem::path daemonFolder() const { return root() / "daemon"; }
    void addEnvironment(const std::string& entry) { m_environment.push_back(entry); }
    const std::vector<std::string>& environment() const { return m_environment; }

    // What an installation that was launched before holds: a client id and the English language.
    void seedLaunchedInstallation()
    {
        std::filesystem::create_directories(supportFolder());
        std::ofstream(supportFolder() / "clientid.plist") << "0B7D3C1E-5A2F-4E8B-9C6D-1F0A2B3C4D5E";
        auto defaults = UserDefaults::create(kStandardDefaultsSuite, root() / "config" / "Orvane");
        if (defaults) {
            (void)(*defaults)->setObject("UseApplicationLanguage", true);
            (void)(*defaults)->setObject("AppleLanguages", nlohmann::json::array({"en"}));
        }
    }

    bool startApplication()
    {
        return application.start(ORVANE_CONNECT_PATH, {}, m_environment, root() / "application.txt");
    }
    std::string applicationOutput() const { return readAll(root() / "application.txt"); }

    // The ports file once the application's server listens, or none when it ended or timed out.
    std::optional<nlohmann::json> waitForPorts()
    {
        std::optional<nlohmann::json> found;
        (void)waitFor(
            [&] {
                std::ifstream stream(supportFolder() / "ipcPorts.json");
                auto ports = nlohmann::json::parse(stream, nullptr, false);
                if (ports.is_object() && ports.contains("api"))
                    found = std::move(ports);
                return found.has_value() || application.waitForExit(0ms).has_value();  // or it ended instead
            },
            kProcessTimeout, 20ms);
        return found;
    }

    struct ToolRun {
        std::optional<int> status;
        std::string output;
    };
    // Runs the command-line tool to its end (bounded) in the world's environment.
    ToolRun runTool(const std::vector<std::string>& arguments, const std::optional<std::string>& input = std::nullopt)
    {
        ChildProcess tool;
        std::optional<std::filesystem::path> inputFile;
        if (input) {
            inputFile = root() / "tool-input.txt";
            std::ofstream(*inputFile) << *input;
        }
        auto outputFile = root() / "tool-output.txt";
        if (!tool.start(ORVANECLI_PATH, arguments, m_environment, outputFile, inputFile))
            return {};
        auto status = tool.waitForExit(kProcessTimeout);
        if (inputFile)
            std::filesystem::remove(*inputFile);
        return {status, readAll(outputFile)};
    }

    ChildProcess application;

private:
    TemporaryFolder m_folder;
    std::vector<std::string> m_environment;
};

}  // namespace orvane_test
