// The whole product on one machine with the real file-system daemon: the fake cloud over TLS in the test
// process (its certificate trusted through ORVANE_TRUSTED_CERTIFICATES), OrvaneConnect in a temporary
// home starting the real OrvaneDriveFS for a drive added by the command-line tool's sign-in, and the drive
// mounted by FUSE at ~/Orvane/<label>. When the world goes (also when a test fails) the application and
// every daemon it started are killed and every mount below the world's folder is detached, before the
// folder is removed: nothing is ever removed through a mount.
#pragma once

#include <dirent.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/WaitFor.h"

namespace orvane_test {

// Start-up, mount and unmount of real processes built with the sanitizers, on a loaded machine.
constexpr auto kRealProcessTimeout = std::chrono::seconds(120);

// Waits (bounded) until the condition holds: the cloud's folder, the mount and the application's answers
// change asynchronously. Polled every 50 ms: a poll may ask the application or read a database.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kRealProcessTimeout)
{
    return waitFor(condition, timeout, std::chrono::milliseconds(50));
}

// The mount points below a folder, from this process's mount table (its octal escapes undone).
inline std::vector<std::filesystem::path> mountPointsBelow(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    auto prefix = folder.string() + "/";
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        if (!(fields >> id >> parent >> device >> root >> mountPoint))
            continue;
        std::string unescaped;
        for (size_t index = 0; index < mountPoint.size(); ++index) {
            if (mountPoint[index] == '\\' && index + 3 < mountPoint.size()) {
                unescaped.push_back(static_cast<char>(std::stoi(mountPoint.substr(index + 1, 3), nullptr, 8)));
                index += 3;
            } else {
                unescaped.push_back(mountPoint[index]);
            }
        }
        if (unescaped.starts_with(prefix))
            found.emplace_back(unescaped);
    }
    return found;
}

// A process seen once, identified by its pid and its start time (so a reused pid is never taken for it).
struct SeenProcess {
    pid_t pid = 0;
    std::string startTime;

    // Field 22 of /proc/<pid>/stat, or empty when the process is gone; ppid is field 4.
    static std::string statField(pid_t pid, int field)
    {
        std::string text;
        try {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            return {};  // the process went between the open and the read (ESRCH)
        }
        auto close = text.rfind(')');  // the command name may hold spaces and parentheses
        if (close == std::string::npos)
            return {};
        std::istringstream rest(text.substr(close + 2));
        std::string value;
        for (int index = 3; index <= field && rest >> value; ++index) {
        }
        return value;
    }
    bool isAlive() const { return pid > 0 && !startTime.empty() && statField(pid, 22) == startTime; }
};

class RealDaemonWorld {
public:
    static constexpr const char* kUser = "demo";
    static constexpr const char* kPassword = "pw-Real-Daemon-77";

    RealDaemonWorld() = default;
    // The world of another account (several worlds may share one cloud: joinCloud).
    RealDaemonWorld(std::string user, std::string password) : m_user(std::move(user)), m_password(std::move(password)) {}
    RealDaemonWorld(const RealDaemonWorld&) = delete;
    RealDaemonWorld& operator=(const RealDaemonWorld&) = delete;
    ~RealDaemonWorld() { stopEverything(); }

    const std::filesystem::path& root() const { return m_processes.root(); }
    std::filesystem::path supportFolder() const { return m_processes.supportFolder(); }
    std::filesystem::path cloudFolder() const { return m_processes.root() / "cloud"; }
    std::filesystem::path mountPoint(const std::string& label) const { return m_processes.homeFolder() / "Orvane" / label; }
    fakecloud::FakeCloud& cloud() { return m_cloud ? *m_cloud : *m_sharedCloud; }
    const std::string& user() const { return m_user; }

    // The fake cloud over TLS with the demo account, serving cloudFolder() as it is now.
    testing::AssertionResult startCloud()
    {
        auto certificate = fakecloud::makeTestCertificate(m_processes.root() / "tls", "cloud", {"localhost"}, {"127.0.0.1"});
        if (!certificate)
            return testing::AssertionFailure() << certificate.error();
        auto cloud = fakecloud::FakeCloud::start({.root = cloudFolder(),
                                                  .certificateFile = certificate->certificateFile,
                                                  .privateKeyFile = certificate->privateKeyFile,
                                                  .requireAuthorization = true,
                                                  .keepAliveTimeout = std::chrono::seconds(5)});
        if (!cloud)
            return testing::AssertionFailure() << cloud.error();
        m_cloud = std::move(*cloud);
        m_certificateFile = certificate->certificateFile;
        m_cloud->addUser(m_user, m_password, m_userId);
        prepareProcesses();
        return testing::AssertionSuccess();
    }

    // This world's account on the cloud another world started (which must outlive this one: declare it
    // first): the two homes then see one file tree.
    testing::AssertionResult joinCloud(RealDaemonWorld& host, long userId)
    {
        if (!host.m_cloud)
            return testing::AssertionFailure() << "the host world has no cloud";
        m_sharedCloud = host.m_cloud.get();
        m_certificateFile = host.m_certificateFile;
        m_userId = userId;
        m_sharedCloud->addUser(m_user, m_password, m_userId);
        prepareProcesses();
        return testing::AssertionSuccess();
    }

    // One more "NAME=value" for the processes started after this call.
    void addEnvironment(const std::string& entry) { m_processes.addEnvironment(entry); }
    // The test's X display for the processes started after this call, windows drawn without OpenGL.
    void addDisplayWithoutOpenGL() { m_processes.addDisplayWithoutOpenGL(); }
    // Sets the variable for the processes started after this call, replacing an earlier (inherited) value.
    void setEnvironment(const std::string& name, const std::string& value) { m_processes.setEnvironment(name, value); }
    const std::vector<std::string>& environment() const { return m_processes.environment(); }
    void prependToPath(const std::filesystem::path& folder) { m_processes.prependToPath(folder); }

    // The domain as a user types it: host and port, signed in over https.
    std::string domain() const
    {
        return "127.0.0.1:" + std::to_string(m_cloudPort ? m_cloudPort : (m_cloud ? m_cloud.get() : m_sharedCloud)->port());
    }
    // Drives added from now on reach the cloud through this port of 127.0.0.1 (a relay in front of it).
    void reachCloudThrough(int port) { m_cloudPort = port; }

    bool seedSilentStart() { return m_processes.seedSilentStart(); }

    // OrvaneConnect started and answering the tool.
    testing::AssertionResult startApplication()
    {
        // A ports file of an earlier run names endpoints nobody serves any more.
        std::filesystem::remove(m_processes.supportFolder() / "ipcPorts.json");
        if (!m_processes.startApplication())
            return testing::AssertionFailure() << "OrvaneConnect could not be started";
        if (!m_processes.waitForPorts())
            return testing::AssertionFailure() << "no ports file\n" << m_processes.applicationOutput();
        bool answered = false;
        (void)waitFor(
            [&] {
                answered = m_processes.runTool({"drives", "list"}).status == 0;
                return answered || m_processes.application.waitForExit(0ms).has_value();  // or it ended
            },
            kRealProcessTimeout, 100ms);
        if (answered)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "OrvaneConnect does not answer the tool\n" << m_processes.applicationOutput();
    }

    // The tool's silent sign-in adds the drive; it ends once the drive is connected.
    testing::AssertionResult addDrive(const std::string& label)
    {
        // A sign-in and a mount under the sanitizers: on a loaded machine that takes longer than a listing.
        auto run = m_processes.runTool({"drives", "add", "--silent", "--username", m_user, "--domain", domain(), "--password-stdin", label},
                                       m_password + "\n", kRealProcessTimeout);
        if (!run.status)
            return testing::AssertionFailure() << "drives add did not end within " << kRealProcessTimeout.count() << " s: "
                                               << run.output << "\n" << m_processes.applicationOutput();
        if (*run.status != 0)
            return testing::AssertionFailure() << "drives add: " << run.output << "\n" << m_processes.applicationOutput();
        return testing::AssertionSuccess();
    }

    // Runs the command-line tool to its end (bounded) in the world's environment.
    OrvaneConnectWorld::ToolRun runTool(const std::vector<std::string>& arguments) { return m_processes.runTool(arguments); }

    // The drive's entry of "drives list" (an empty object when it is not listed).
    nlohmann::json listedDrive(const std::string& label)
    {
        auto run = m_processes.runTool({"drives", "list"});
        auto listed = nlohmann::json::parse(run.output, nullptr, false);
        if (run.status == 0 && listed.is_array())
            for (const auto& drive : listed)
                if (drive.value("driveName", "") == label)
                    return drive;
        return nlohmann::json::object();
    }

    bool isMounted(const std::string& label) const
    {
        auto points = mountPointsBelow(m_processes.root());
        return std::find(points.begin(), points.end(), mountPoint(label)) != points.end();
    }

    // The daemons the application runs now (its children running the daemon program); each is remembered
    // so that the world can end it.
    std::vector<SeenProcess> runningDaemons()
    {
        std::vector<SeenProcess> daemons;
        pid_t parent = m_processes.application.pid();
        if (parent <= 0)
            return daemons;
        std::error_code error;
        auto program = std::filesystem::canonical(ORVANE_DRIVEFS_PATH, error);
        DIR* processes = ::opendir("/proc");
        if (!processes)
            return daemons;
        while (auto* entry = ::readdir(processes)) {
            pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0 || SeenProcess::statField(pid, 4) != std::to_string(parent))
                continue;
            auto executable = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
            if (error || executable != program)
                continue;
            SeenProcess daemon{pid, SeenProcess::statField(pid, 22)};
            if (daemon.startTime.empty())
                continue;
            daemons.push_back(daemon);
            if (std::none_of(m_daemons.begin(), m_daemons.end(), [&](const SeenProcess& seen) {
                    return seen.pid == daemon.pid && seen.startTime == daemon.startTime;
                }))
                m_daemons.push_back(daemon);
        }
        ::closedir(processes);
        return daemons;
    }

    // The sync engine the application runs now: the pid and start time its pid file names, while that
    // process lives.
    std::optional<SeenProcess> runningSyncEngine() const
    {
        std::ifstream file(supportFolder() / "SyncService.pid");
        long long pid = 0;
        std::string startTime;
        if (!(file >> pid >> startTime) || pid <= 0)
            return std::nullopt;
        SeenProcess engine{static_cast<pid_t>(pid), startTime};
        if (!engine.isAlive())
            return std::nullopt;
        return engine;
    }

    // The one daemon that runs once the drive is mounted, waited for (bounded).
    std::optional<SeenProcess> waitForMountedDaemon(const std::string& label)
    {
        std::optional<SeenProcess> mounted;
        (void)waitFor(
            [&] {
                auto daemons = runningDaemons();
                if (daemons.size() == 1 && isMounted(label))
                    mounted = daemons.front();
                return mounted.has_value();
            },
            kRealProcessTimeout, 50ms);
        return mounted;
    }

    // SIGTERM, the application's clean quit: it unmounts its drives and its daemons end. The exit status,
    // or none when it did not end in time.
    std::optional<int> quitApplication()
    {
        (void)runningDaemons();
        if (m_processes.application.pid() <= 0 || ::kill(m_processes.application.pid(), SIGTERM) != 0)
            return std::nullopt;
        return m_processes.application.waitForExit(kRealProcessTimeout);
    }

    pid_t applicationPid() const { return m_processes.application.pid(); }
    // The application's exit status once it ended by itself within the time, or none while it runs.
    std::optional<int> waitForApplicationExit(std::chrono::milliseconds timeout) { return m_processes.application.waitForExit(timeout); }

    // OrvaneConnect ends at once, as a crash would (SIGKILL to its group); its daemons, each in a group of
    // its own, keep running as children of init.
    void killApplication()
    {
        (void)runningDaemons();
        m_processes.application.killGroup();
    }

    // No daemon of ours left running.
    bool everyDaemonEnded(std::chrono::milliseconds timeout)
    {
        return waitFor(
            [&] {
                return std::none_of(m_daemons.begin(), m_daemons.end(), [](const SeenProcess& daemon) { return daemon.isAlive(); });
            },
            timeout, 50ms);
    }

    // A silent start of OrvaneConnect, the drive added by the tool's sign-in and mounted by its daemon.
    testing::AssertionResult startWithMountedDrive(const std::string& label)
    {
        if (!seedSilentStart())
            return testing::AssertionFailure() << "the silent start could not be set up";
        if (auto started = startApplication(); !started)
            return started;
        if (auto added = addDrive(label); !added)
            return added;
        if (!waitForMountedDaemon(label))
            return testing::AssertionFailure() << "no daemon mounted the drive";
        return testing::AssertionSuccess();
    }

    // The last `shown` characters of the logs on standard error, for a test that failed.
    void printLogsEnd(size_t shown) const
    {
        auto text = logs();
        std::cerr << "--- logs (end) ---\n" << (text.size() > shown ? text.substr(text.size() - shown) : text) << "\n";
    }

    // Every log line the application and its daemons wrote, and the application's output.
    std::string logs() const
    {
        std::string text;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(m_processes.supportFolder(), error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file(error) && it->path().string().find("/Logs/") != std::string::npos)
                text += readAll(it->path());
        return text + m_processes.applicationOutput();
    }

    // Kills what is left (the application's group, its sync engine, then each daemon it started), then
    // detaches every mount below the world's folder. Safe to call more than once.
    void stopEverything()
    {
        (void)runningDaemons();
        m_processes.application.killGroup();
        m_processes.endSyncEngine();
        for (const auto& daemon : m_daemons)
            if (daemon.isAlive())
                ::kill(daemon.pid, SIGKILL);
        for (const auto& daemon : m_daemons)
            (void)waitUntilGone(daemon.pid, std::chrono::seconds(10));
        for (const auto& point : mountPointsBelow(m_processes.root())) {
            ChildProcess unmount;
            if (unmount.start("/bin/fusermount3", {"-u", "-z", point.string()}, m_processes.environment(), m_processes.root() / "unmount.txt"))
                (void)unmount.waitForExit(std::chrono::seconds(30));
        }
        // Requests a failed test left held end before the cloud goes.
        if (m_cloud)
            m_cloud->releaseHeldRequests();
    }

private:
    void prepareProcesses()
    {
        m_processes.seedLaunchedInstallation();
        m_processes.addEnvironment(std::string("ORVANE_DRIVEFS_PROGRAM=") + ORVANE_DRIVEFS_PATH);
        m_processes.addEnvironment("ORVANE_TRUSTED_CERTIFICATES=" + m_certificateFile.string());
    }

    std::string m_user = kUser;
    std::string m_password = kPassword;
    long m_userId = 7;
    int m_cloudPort = 0;  // 0: the cloud's own
    // Declared first, so the cloud goes before the folder does.
    OrvaneConnectWorld m_processes;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    fakecloud::FakeCloud* m_sharedCloud = nullptr;  // another world's, after joinCloud
    std::filesystem::path m_certificateFile;
    std::vector<SeenProcess> m_daemons;
};

}  // namespace orvane_test
