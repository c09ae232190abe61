// The first launch ends in the restart that sets the application's language; a URL the program was
// started with is passed on to the restarted program, which handles it, and the restarted program ends with
// the session it was started in. The relaunch itself: the program and its arguments pass through unchanged
// (no shell reads them), and only after the old process is gone.
#include <gtest/gtest.h>

#include <fstream>

#include "App/ApplicationRelauncher.h"
#include "App/System/SessionPresence.h"
#include "tests/support/ChildProcesses.h"
#include "Platform/Text/Base64.h"
#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/support/WaitFor.h"

using namespace orvane_test;

namespace {

std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == name)
            return it->path();
    }
    return std::nullopt;
}

// The processes running the program with the environment entry: those this test started, directly or
// through a relaunch (the entry names the test's own temporary folder).
std::vector<pid_t> processesOf(const std::string& program, const std::string& environmentEntry)
{
    std::vector<pid_t> pids;
    std::error_code error;
    auto executable = std::filesystem::weakly_canonical(program, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path() / "exe", ignored) != executable)
            continue;
        std::ifstream stream(entry.path() / "environ", std::ios::binary);
        std::string environment((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        if (environment.find(environmentEntry + '\0') == std::string::npos)
            continue;
        pid_t pid = std::stoi(name);
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

// Ends the relaunched program when the test ends, also when it fails: it runs in a session of its own,
// out of the world's reach.
class RelaunchedPrograms {
public:
    RelaunchedPrograms(std::string program, std::string environmentEntry)
        : m_program(std::move(program)), m_environmentEntry(std::move(environmentEntry))
    {
    }
    ~RelaunchedPrograms()
    {
        for (pid_t pid : processesOf(m_program, m_environmentEntry)) {
            if (pid > 0 && ::kill(pid, SIGTERM) == 0 && !waitUntilGone(pid, kProcessTimeout))
                ::kill(pid, SIGKILL);
        }
    }
    std::vector<pid_t> running() const { return processesOf(m_program, m_environmentEntry); }

private:
    const std::string m_program;
    const std::string m_environmentEntry;
};

}  // namespace

TEST(ApplicationRelauncher, PassesTheProgramAndArgumentsVerbatimOnceTheOldProcessIsGone)
{
    TemporaryFolder folder("orvane-relaunch");
    auto output = folder.path() / "arguments.txt";
    // The "old process": a child the test ends itself.
    ChildProcess old;
    ASSERT_TRUE(old.start("/bin/sleep", {"30"}, {}, folder.path() / "old.txt"));

    // The relaunched "program" is a shell that writes its arguments, one per line.
    const std::vector<std::string> arguments = {"-c", "printf '%s\\n' \"$@\" > \"$0\"", output.string(),
                                                "orvanecollab:e30=", "a b", "$(touch pwned)", "`x`", "\"q\" 'r'", "--x;y"};
    EXPECT_EQ(ApplicationRelauncher::restartArguments({"--a"}, {"orvane://u"}), (std::vector<std::string>{"--a", "orvane://u"}));
    EXPECT_FALSE(ApplicationRelauncher::relaunch(0, "/bin/sh", arguments));
    EXPECT_FALSE(ApplicationRelauncher::relaunch(old.pid(), "", arguments));
    ASSERT_TRUE(ApplicationRelauncher::relaunch(old.pid(), "/bin/sh", arguments));

    // Still waiting for the old process: nothing written yet (its end is what lets the relaunch go on).
    EXPECT_FALSE(std::filesystem::exists(output));
    old.killGroup();
    ASSERT_TRUE(waitFor([&] { return readAll(output).find("--x;y\n") != std::string::npos; }, std::chrono::seconds(20)));
    EXPECT_EQ(readAll(output), "orvanecollab:e30=\na b\n$(touch pwned)\n`x`\n\"q\" 'r'\n--x;y\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

TEST(FirstLaunchRestart, AURLOfTheFirstLaunchIsHandledByTheRestartedApplication)
{
    OrvaneConnectWorld world;  // a fresh installation: no client id, no language
    RelaunchedPrograms relaunched(ORVANE_CONNECT_PATH, "ORVANE_DATA_HOME=" + (world.root() / "data").string());
    auto command = nlohmann::json{{"cmd", "startcollab"}, {"path", "/first/launch.txt"}, {"url", "https://acme.orvane.com/"}};
    ASSERT_TRUE(world.application.start(ORVANE_CONNECT_PATH, {"orvanecollab:" + Base64::encode(command.dump())},
                                        world.environment(), world.root() / "application.txt"));

    // The first launch restarts for its language and ends.
    auto status = world.application.waitForExit(kProcessTimeout);
    ASSERT_TRUE(status) << "the first launch did not end" << world.applicationOutput();
    EXPECT_EQ(*status, 0) << world.applicationOutput();

    // The restarted application handles the URL once its drives are reconnected.
    std::optional<std::filesystem::path> log;
    ASSERT_TRUE(waitFor([&] {
        log = findFile(world.root(), "url_events.log");
        return log && readAll(*log).find("No drive for local path: /first/launch.txt") != std::string::npos;
    }, kProcessTimeout)) << (log ? readAll(*log) : std::string("no url_events.log")) << world.applicationOutput();
    auto running = relaunched.running();
    ASSERT_EQ(running.size(), 1u) << "the restarted application is not running (or runs twice)";

    // Handled once, by the restarted process; it is not a first launch and does not restart again.
    auto text = readAll(*log);
    EXPECT_EQ(text.find("/first/launch.txt"), text.rfind("/first/launch.txt")) << text;
    auto applicationLog = findFile(world.root(), "orvane_connect_ui.log");
    ASSERT_TRUE(applicationLog);
    auto applicationText = readAll(*applicationLog);
    EXPECT_NE(applicationText.find("Passing the start's URLs on to the relaunch"), std::string::npos) << applicationText;
    EXPECT_EQ(::kill(running[0], 0), 0) << "the restarted application ended";
    ASSERT_EQ(::kill(running[0], SIGTERM), 0);
    EXPECT_TRUE(waitUntilGone(running[0], kProcessTimeout));
}

// A session bus of the test's own: a dbus-daemon on a socket in the given folder.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const std::filesystem::path& folder)
        : m_socket(folder / "bus"),
          m_daemon("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + m_socket.string()})
    {
    }
    std::string address() const { return "unix:path=" + m_socket.string(); }
    bool waitUntilReady() const
    {
        return waitFor([&] { return SessionPresence::isBusReachable(address()); }, std::chrono::seconds(10));
    }
    void stop() { m_daemon.killGroup(); }

private:
    std::filesystem::path m_socket;
    ChildProcess m_daemon;
};

TEST(SessionPresence, ABusIsReachableOnlyWhileItsSocketAcceptsConnections)
{
    TemporaryFolder folder("orvane-session");
    PrivateSessionBus bus(folder.path());
    ASSERT_TRUE(bus.waitUntilReady());
    struct Case {
        std::string address;
        bool reachable;
    };
    const Case cases[] = {
        {bus.address(), true},
        {bus.address() + ",guid=0123", true},
        {"unix:path=" + (folder.path() / "missing").string(), false},
        {"unix:abstract=orvane-test-no-such-bus-" + std::to_string(::getpid()), false},
        {"tcp:host=127.0.0.1,port=9", true},  // not a kind that can be checked this way
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(SessionPresence::isBusReachable(testCase.address), testCase.reachable) << testCase.address;

    auto presence = SessionPresence::capture({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}, {"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_TRUE(presence.watchesBus());
    EXPECT_FALSE(presence.watchesDisplay()) << "an offscreen run has no display to lose";
    EXPECT_TRUE(presence.isPresent());
    EXPECT_FALSE(SessionPresence::namedSessionReachable({{"DISPLAY", ":93"}})) << "an X server nobody runs";
    bus.stop();
    EXPECT_TRUE(waitFor([&] { return !presence.isPresent(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(SessionPresence::namedSessionReachable({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}));
}

// The restart of the first launch runs detached: when the session bus it was started with goes away (the
// user logged out), the restarted application quits as at log-out instead of running on outside any session.
TEST(FirstLaunchRestart, TheRestartedApplicationEndsWithTheSessionItWasStartedIn)
{
    OrvaneConnectWorld world;
    PrivateSessionBus bus(world.root());
    ASSERT_TRUE(bus.waitUntilReady());
    world.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    RelaunchedPrograms relaunched(ORVANE_CONNECT_PATH, "ORVANE_DATA_HOME=" + (world.root() / "data").string());
    ASSERT_TRUE(world.application.start(ORVANE_CONNECT_PATH, {}, world.environment(), world.root() / "application.txt"));
    auto status = world.application.waitForExit(kProcessTimeout);
    ASSERT_TRUE(status) << "the first launch did not end" << world.applicationOutput();
    std::vector<pid_t> running;
    ASSERT_TRUE(waitFor([&] { return (running = relaunched.running()).size() == 1; }, kProcessTimeout))
        << "the restarted application is not running" << world.applicationOutput();
    // Running, and still running a moment later while its session lasts.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_EQ(::kill(running[0], 0), 0) << "the restarted application ended while its session lasted";

    bus.stop();
    EXPECT_TRUE(waitUntilGone(running[0], std::chrono::seconds(30))) << "the restarted application outlived its session";
    auto applicationLog = findFile(world.root(), "orvane_connect_ui.log");
    ASSERT_TRUE(applicationLog);
    EXPECT_NE(readAll(*applicationLog).find("The desktop session ended: quitting"), std::string::npos);
}
