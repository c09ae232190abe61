// Real processes of the product in a temporary home: OrvaneConnect in a process group of its own, the
// command-line tool run to its end, and the files a launched installation already holds (client id and
// language, so the first launch does not end in its language restart). Every child is stopped, and the
// folder removed, when the world goes, also when a test fails.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/UserDefaults/UserDefaults.h"
#include "tests/Common/IPC/support/TemporaryFolder.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/WaitFor.h"

namespace orvane_test {

using namespace std::chrono_literals;

constexpr auto kProcessTimeout = std::chrono::seconds(45);  // start-up under sanitizers on a loaded machine

inline std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// How often `part` stands in `text` (a log line counted in a program's logs).
inline std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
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
            // The update check stays on this machine (nothing listens there: the check fails at once).
            "ORVANE_UPDATE_FEED_URL=https://127.0.0.1:9/appcast.xml",
        };
        for (const char* inherited : {"DBUS_SESSION_BUS_ADDRESS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(inherited))
                m_environment.push_back(std::string(inherited) + "=" + value);
        }
    }

    ~OrvaneConnectWorld()
    {
        application.killGroup();
        endSyncEngine();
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

    // The sync engines the application started, ended when they still run: the one its pid file names
    // (pid and start time), and every one the stand-in engine recorded in its launches file whose command
    // line holds this world's engine folder (a pid file not yet written names an earlier one). An engine
    // runs in a process group of its own: the end of the application's group does not reach it, and after
    // the application was killed nothing else ends it.
    void endSyncEngine()
    {
        auto appData = (supportFolder() / "SyncService").string();
        std::vector<pid_t> engines;
        std::ifstream pidFile(supportFolder() / "SyncService.pid");
        long long recorded = 0;
        std::string startTime;
        if (pidFile >> recorded >> startTime && recorded > 0 && startTimeOf(static_cast<pid_t>(recorded)) == startTime)
            engines.push_back(static_cast<pid_t>(recorded));
        std::ifstream launchesFile(appData + "/launches.jsonl");
        for (std::string line; std::getline(launchesFile, line);) {
            auto launch = nlohmann::json::parse(line, nullptr, false);
            auto pid = launch.is_object() ? launch.value("pid", 0) : 0;
            if (pid <= 0 || startTimeOf(pid).empty())
                continue;
            std::ifstream commandLine("/proc/" + std::to_string(pid) + "/cmdline");
            std::string arguments((std::istreambuf_iterator<char>(commandLine)), std::istreambuf_iterator<char>());
            if (arguments.find(std::string("--appdata_path") + '\0' + appData + '\0') != std::string::npos)
                engines.push_back(pid);
        }
        for (auto pid : engines) {
            auto started = startTimeOf(pid);
            if (started.empty())
                continue;
            ::kill(pid, SIGKILL);
            (void)waitFor([&] { return startTimeOf(pid) != started; }, std::chrono::seconds(10));
        }
    }
    // Field 22 of /proc/<pid>/stat (the start time), or empty when the process is gone or a zombie.
    static std::string startTimeOf(pid_t pid)
    {
        std::string text;
        try {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            return {};
        }
        auto close = text.rfind(')');
        if (close == std::string::npos || close + 2 >= text.size())
            return {};
        std::istringstream fields(text.substr(close + 2));
        std::string value;
        std::string state;
        fields >> state;
        if (state == "Z" || state == "X")
            return {};
        for (int field = 4; field <= 22 && fields >> value; ++field) {
        }
        return value;
    }

    const std::filesystem::path& root() const { return m_folder.path(); }
    std::filesystem::path supportFolder() const { return root() / "data" / "OrvaneConnect"; }
    std::filesystem::path homeFolder() const { return root() / "home"; }
    std::filesystem::path daemonFolder() const { return root() / "daemon"; }
    void addEnvironment(const std::string& entry) { m_environment.push_back(entry); }
    // Sets the variable for the processes started after this call, replacing an earlier value.
    void setEnvironment(const std::string& name, const std::string& value)
    {
        std::erase_if(m_environment, [&](const std::string& entry) { return entry.starts_with(name + "="); });
        m_environment.push_back(name + "=" + value);
    }
    // The test's X display (DISPLAY and XAUTHORITY as the test has them) for the processes started after
    // this call.
    void addDisplay()
    {
        for (const char* name : {"DISPLAY", "XAUTHORITY"})
            if (const char* value = std::getenv(name))
                addEnvironment(std::string(name) + "=" + value);
    }
    // The same, with windows drawn without OpenGL: Mesa's GLX keeps allocations that the leak check cannot
    // tell from ours.
    void addDisplayWithoutOpenGL()
    {
        addDisplay();
        setEnvironment("QT_XCB_GL_INTEGRATION", "none");
    }
    // Puts the folder ahead of the others on the PATH of the processes started after this call (stand-ins
    // of desktop programs).
    void prependToPath(const std::filesystem::path& folder)
    {
        for (auto& entry : m_environment)
            if (entry.starts_with("PATH="))
                entry = "PATH=" + folder.string() + ":" + entry.substr(5);
    }
    const std::vector<std::string>& environment() const { return m_environment; }

    // What an installation that was launched before holds: a client id, the English language, and the
    // onboarding pages seen and closed (neither the what's-new pages nor the co-editing tutorial opens).
    void seedLaunchedInstallation()
    {
        std::filesystem::create_directories(supportFolder());
        std::ofstream(supportFolder() / "clientid.plist") << "0B7D3C1E-5A2F-4E8B-9C6D-1F0A2B3C4D5E";
        auto defaults = UserDefaults::create(kStandardDefaultsSuite, root() / "config" / "Orvane");
        if (defaults) {
            (void)(*defaults)->setObject("UseApplicationLanguage", true);
            (void)(*defaults)->setObject("AppleLanguages", nlohmann::json::array({"en"}));
            for (const char* group : {"collaboration", "collaborationTutorial"})
                (void)(*defaults)->setObject(group, PropertyList::makeData(std::string_view(
                                                        R"({"enabled":false,"lastPromptDate":0,"attempts":1,"appVersion":""})")));
        }
    }

    // A start that opens no sign-in window: on a display, a start without drives opens one, and a tool's
    // sign-in then finds a login session already running. The launch options are the program's own
    // defaults.
    bool seedSilentStart()
    {
        auto defaults = UserDefaults::create("com.orvane.OrvaneConnect", root() / "config" / "Orvane");
        return defaults && (*defaults)->setObject("silent", true);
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
    ToolRun runTool(const std::vector<std::string>& arguments, const std::optional<std::string>& input = std::nullopt,
                    std::chrono::milliseconds timeout = kProcessTimeout)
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
        auto status = tool.waitForExit(timeout);
        if (inputFile)
            std::filesystem::remove(*inputFile);
        return {status, readAll(outputFile)};
    }

    // The tool's "drives list" until it succeeds with every one of the texts in its output (bounded, asked
    // every 100 ms), and the last output.
    std::pair<bool, std::string> waitForDrivesListing(const std::vector<std::string>& texts = {})
    {
        std::string output;
        const bool listed = waitFor(
            [&] {
                auto run = runTool({"drives", "list"});
                output = run.output;
                return run.status == 0 && std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
                           return output.find(text) != std::string::npos;
                       });
            },
            kProcessTimeout, 100ms);
        return {listed, output};
    }

    ChildProcess application;

private:
    TemporaryFolder m_folder;
    std::vector<std::string> m_environment;
};

}  // namespace orvane_test
