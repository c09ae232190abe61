// OrvaneConnect as a real child process in a temporary home: it starts, writes its ports file, answers
// calls over IPC (the application's default handler and the command-line service), and ends cleanly on
// SIGTERM with its sockets gone and no process of its group left.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "Common/Constants/OVCliCommand.h"
#include "tests/Common/IPC/support/TemporaryFolder.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kTimeout = 30s;  // start-up under sanitizers on a loaded machine

// The application in a process group of its own, with its environment pointed into the folder.
class ApplicationProcess {
public:
    explicit ApplicationProcess(const std::filesystem::path& root) : m_root(root)
    {
        for (const char* folder : {"home", "data", "config", "share", "run"})
            std::filesystem::create_directories(root / folder);
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
        std::vector<std::string> environment{
            "HOME=" + (root / "home").string(),
            "ORVANE_DATA_HOME=" + (root / "data").string(),
            "XDG_CONFIG_HOME=" + (root / "config").string(),
            "XDG_DATA_HOME=" + (root / "share").string(),
            "XDG_RUNTIME_DIR=" + (root / "run").string(),
            "PATH=/usr/local/bin:/usr/bin:/bin",
        };
        for (const char* inherited : {"DBUS_SESSION_BUS_ADDRESS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(inherited))
                environment.push_back(std::string(inherited) + "=" + value);
        }
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = ORVANE_CONNECT_PATH;
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        auto output = (root / "output.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv, envp.data()) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }

    ~ApplicationProcess()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t pid() const { return m_pid; }
    std::string output() const
    {
        std::ifstream file(m_root / "output.txt");
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // The exit status, or none when it did not end in time.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);  // polls the child's state, bounded by the deadline
        }
        return std::nullopt;
    }

private:
    std::filesystem::path m_root;
    pid_t m_pid = 0;
    bool m_exited = false;
};

std::optional<nlohmann::json> waitForPorts(const std::filesystem::path& file, ApplicationProcess& process)
{
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stream(file);
        auto ports = nlohmann::json::parse(stream, nullptr, false);
        if (ports.is_object() && ports.contains("api"))
            return ports;
        if (process.waitForExit(0ms))
            return std::nullopt;  // it ended instead
        std::this_thread::sleep_for(20ms);  // polls for the ports file, bounded by the deadline
    }
    return std::nullopt;
}

}  // namespace

TEST(OrvaneConnectProcess, StartsAnswersOverIPCAndEndsCleanlyOnSigterm)
{
    TemporaryFolder folder;
    ApplicationProcess application(folder.path());
    ASSERT_GT(application.pid(), 0);

    auto supportFolder = folder.path() / "data" / "OrvaneConnect";
    auto ports = waitForPorts(supportFolder / "ipcPorts.json", application);
    ASSERT_TRUE(ports) << application.output();
    std::string api = (*ports)["api"];
    std::string notify = (*ports)["notifications"];
    EXPECT_TRUE(api.starts_with("ipc://" + (folder.path() / "run" / "orvane").string())) << api;

    {
        auto client = SyncIPCClient::connect(api, notify);
        ASSERT_TRUE(client);
        auto status = client->call("connection_status");
        ASSERT_TRUE(status);
        ASSERT_TRUE(status->succeeded) << status->failureMessage;
        EXPECT_TRUE(status->document["offlineDriveIds"].is_array()) << status->document;
        EXPECT_TRUE(status->document.contains("interfaceEnabled"));

        auto version = client->call(OVCliCommand::showAppVersion);
        ASSERT_TRUE(version && version->succeeded);
        EXPECT_FALSE(version->document.value("version", "").empty()) << version->document;

        // A call the application cannot carry out yet fails clearly.
        auto drives = client->call(OVCliCommand::listDrives);
        ASSERT_TRUE(drives);
        EXPECT_FALSE(drives->succeeded);
        EXPECT_EQ(drives->document.value("error", ""), "Drives are not available") << drives->document;
    }
    EXPECT_TRUE(std::filesystem::exists(supportFolder / "clientid.plist"));

    ASSERT_EQ(::kill(application.pid(), SIGTERM), 0);
    auto status = application.waitForExit(kTimeout);
    ASSERT_TRUE(status) << "did not end on SIGTERM\n" << application.output();
    EXPECT_EQ(*status, 0) << application.output();
    EXPECT_EQ(::kill(-application.pid(), 0), -1) << "a process of its group is still running";

    // The sockets are gone with the process.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "run" / "orvane", error))
        ADD_FAILURE() << "left behind: " << entry.path();
    auto log = supportFolder / "Logs";
    EXPECT_TRUE(std::filesystem::exists(log)) << application.output();
}
