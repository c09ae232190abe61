// The daemon program as a real child process against the fake application's IPC server: start-up from
// its launch arguments, the mount in a temporary folder, the statuses it reports, and every way it ends
// (unmount request, SIGTERM, SIGKILL followed by a repairing start). Every test unmounts and stops its
// child in teardown, also when it fails.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "FileSystem/Lifecycle/StaleMountRepair.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/FakeCloud/FakeCloud.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kDriveId = "6c1b2f0e-3a4d-4e5f-8a9b-0c1d2e3f4a5b";
constexpr const char* kDriveName = "Team Drive";
constexpr auto kWait = 30s;  // a start, mount or shutdown under a loaded machine

class OrvaneDriveFSProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-drivefs-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_base = pattern;
        fs::create_directories(m_base / "ipc");
        fs::create_directories(m_base / "data");
        fs::create_directories(m_base / "home");
        m_application = FakeApplicationIPC::start(m_base / "ipc");
        ASSERT_TRUE(m_application);
        fakecloud::Options options;
        options.root = m_base / "cloud";
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_application->setDriveDetails(
            FakeApplicationIPC::driveDetails(kDriveId, kDriveName, m_base / "Orvane", m_cloud->baseURL()));
    }

    void TearDown() override
    {
        stopChild();
        (void)StaleMountRepair::repair(mountPath());
        m_application.reset();
        m_cloud.reset();
        std::error_code error;
        if (!StaleMountRepair::mountTypeAt(mountPath()))
            fs::remove_all(m_base, error);
    }

    fs::path mountPath() const { return m_base / "Orvane" / kDriveName; }

    std::vector<std::string> arguments(bool withDriveId = true) const
    {
        std::vector<std::string> list = {"-apiEndpoint", m_application->apiEndpoint(), "-notificationsEndpoint",
                                         m_application->notifyEndpoint()};
        if (withDriveId) {
            list.push_back("-driveId");
            list.push_back(kDriveId);
        }
        return list;
    }

    void startChild(const std::vector<std::string>& list)
    {
        std::vector<std::string> command = {ORVANE_DRIVEFS_PATH};
        command.insert(command.end(), list.begin(), list.end());
        auto output = (m_base / "daemon.out").string();
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("XDG_DATA_HOME", (m_base / "data").c_str(), 1);
            ::setenv("HOME", (m_base / "home").c_str(), 1);
            ::unsetenv("ORVANE_DATA_HOME");
            int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (auto& argument : command)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        m_child = pid;
    }

    // The child's exit status, or none when it is still running after `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_child > 0) {
            int status = 0;
            pid_t done = ::waitpid(m_child, &status, WNOHANG);
            if (done == m_child) {
                m_child = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(20ms);  // polls the child's end, bounded by the deadline
        }
        return std::nullopt;
    }

    void signalChild(int signal)
    {
        if (m_child > 0)
            ::kill(m_child, signal);
    }

    void stopChild()
    {
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = 0;
    }

    bool isMounted() const { return StaleMountRepair::mountTypeAt(mountPath()).has_value(); }

    std::string readFile(const fs::path& path) const
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    static int mountedCount(const std::vector<FakeApplicationIPC::Call>& calls)
    {
        int mounted = 0;
        for (auto& call : calls)
            mounted += call.method == "filesystem_status" && call.params.value("status", -1) == 0;
        return mounted;
    }

    // Starts the daemon and waits for "mounted"; then writes and reads a file through the mount.
    void startAndUseMount(const std::string& fileName)
    {
        auto mountedBefore = mountedCount(m_application->calls());
        startChild(arguments());
        ASSERT_TRUE(m_application->waitFor(
            [&](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) > mountedBefore; }, kWait))
            << readFile(m_base / "daemon.out");
        ASSERT_TRUE(isMounted());
        { std::ofstream(mountPath() / fileName) << "through the mount"; }
        EXPECT_EQ(readFile(mountPath() / fileName), "through the mount");
    }

    fs::path m_base;
    std::unique_ptr<FakeApplicationIPC> m_application;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    pid_t m_child = 0;
};

TEST_F(OrvaneDriveFSProcessTest, LaunchWithoutAUsableDriveIdEndsWithoutConnecting)
{
    for (bool withDriveId : {false, true}) {
        SCOPED_TRACE(withDriveId);
        auto list = arguments(withDriveId);
        if (withDriveId)
            list.back() = "../../not-a-uuid";
        startChild(list);
        EXPECT_EQ(waitForExit(kWait), 1);
    }
    EXPECT_TRUE(m_application->calls().empty());
    EXPECT_FALSE(isMounted());
    std::string crashExitLog;  // the log goes to the crash_exit folder below the log folder
    for (auto& entry : fs::recursive_directory_iterator(m_base / "data"))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "crash_exit" &&
            entry.path().parent_path().parent_path().filename() == "OrvaneFS")
            crashExitLog += readFile(entry.path());
    EXPECT_NE(crashExitLog.find("[CRITICAL] No access token found"), std::string::npos) << crashExitLog;
}

TEST_F(OrvaneDriveFSProcessTest, DriveDetailsFailureEndsAfterTellingTheUser)
{
    m_application->setDriveDetails(std::nullopt);  // the application knows no such drive
    startChild(arguments());
    EXPECT_EQ(waitForExit(kWait), 1) << readFile(m_base / "daemon.out");
    EXPECT_EQ(m_application->callsOf("drives_details").size(), 1u);
    auto notifications = m_application->callsOf("filesystem_user_notification");
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].params["notification"]["title"], "Unable to connect drive.");
    EXPECT_TRUE(m_application->statuses().empty());
    EXPECT_FALSE(isMounted());
}

TEST_F(OrvaneDriveFSProcessTest, AnIPCClientThatCannotConnectEndsAfterBoundedRetries)
{
    auto list = arguments();
    list[1] = "no-such-transport://endpoint";  // refused by the transport at every attempt
    startChild(list);
    EXPECT_EQ(waitForExit(kWait), 1);
    std::string logs;
    for (auto& entry : fs::recursive_directory_iterator(m_base / "data"))
        if (entry.is_regular_file())
            logs += readFile(entry.path());
    EXPECT_NE(logs.find("Error: Starting OrvaneConnect Client"), std::string::npos) << logs;
    EXPECT_NE(logs.find("the daemon ends without mounting"), std::string::npos);
    EXPECT_FALSE(isMounted());
}

TEST_F(OrvaneDriveFSProcessTest, MountsAnswersAndEndsOnTheUnmountRequest)
{
    startAndUseMount("hello.txt");
    auto details = m_application->callsOf("drives_details");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].params, (nlohmann::json{{"driveId", kDriveId}}));
    auto status = m_application->callsOf("filesystem_status").front().params;
    EXPECT_EQ(status["driveName"], kDriveName);
    EXPECT_EQ(status["driveUUID"], kDriveId);
    EXPECT_EQ(status["workgroupId"], "wg-1");

    // Another drive's request is not ours. Notifications sent before the daemon's subscription is up are
    // lost, so the request is repeated until the daemon answers it.
    bool unmounted = false;
    for (int attempt = 0; attempt < 100 && !unmounted; ++attempt) {
        m_application->publish("filesystem_info", {{"name", "unmount"}, {"driveName", "Other Drive"}});
        m_application->publish("filesystem_info", {{"name", "unmount"}, {"driveName", kDriveName}});
        unmounted = m_application->waitForStatus(2, 200ms);
    }
    ASSERT_TRUE(unmounted);
    EXPECT_EQ(waitForExit(kWait), 0);
    EXPECT_EQ(m_application->statuses(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(isMounted());
    // The log never carries the tokens.
    std::string logs;
    for (auto& entry : fs::recursive_directory_iterator(m_base / "data"))
        if (entry.is_regular_file())
            logs += readFile(entry.path());
    logs += readFile(m_base / "daemon.out");
    EXPECT_NE(logs.find("Drive Mounted."), std::string::npos);
    EXPECT_NE(logs.find("Mounting drive with params"), std::string::npos);
    EXPECT_EQ(logs.find("access-secret"), std::string::npos);
    EXPECT_EQ(logs.find("refresh-secret"), std::string::npos);
}

TEST_F(OrvaneDriveFSProcessTest, SigtermOrAnOutsideUnmountEndsAfterReportingUnmounted)
{
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"SIGTERM", [this] { signalChild(SIGTERM); }},
        {"lazy unmount from outside",
         [this] { EXPECT_EQ(std::system(("fusermount3 -uz '" + mountPath().string() + "'").c_str()), 0); }},
    };
    int round = 0;
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        ++round;
        startAndUseMount("hello.txt");
        end();
        EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
        auto statuses = m_application->statuses();
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 2), round);
        EXPECT_FALSE(isMounted());
    }
}

TEST_F(OrvaneDriveFSProcessTest, StartAfterSigkillRepairsTheStaleMountAndKeepsTheCache)
{
    startAndUseMount("kept.txt");
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    ASSERT_TRUE(isMounted()) << "the killed daemon leaves its mount behind";

    startChild(arguments());
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) == 2; }, kWait))
        << readFile(m_base / "daemon.out");
    EXPECT_EQ(readFile(mountPath() / "kept.txt"), "through the mount");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0);
    EXPECT_FALSE(isMounted());
}

}  // namespace
