// The sync engine's process, with the stand-in engine program as a real child: its argument vector, the
// relaunch after it ends (same endpoints, growing delays, the warning logged), the stop on request, and
// ending only our own stale instance.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"
#include "Common/Logger/Logger.h"
#include "Components/DriveOperationCoordinators/DaemonProcess.h"
#include "Services/DesktopSync/Lifecycle/DKDesktopSyncLifecycleManager.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace sync_engine_test;

namespace {

constexpr auto kStartLimit = 20s;

// A ping over the engine's request endpoint, as a client of its channel: the reply's result, or null.
nlohmann::json ping(const DKDesktopSyncLifecycleManagerConfiguration& configuration)
{
    auto transportConfiguration = DKIPCTransportConfiguration::configuration(
        *configuration.apiEndpoint, *configuration.notifyEndpoint, DKIPCTransportConfiguration::client);
    transportConfiguration.receiveTimeout = 5s;
    auto transport = DKIPCTransportZMQ::create(DispatchQueue::createSerial("test.sync-engine.client"), transportConfiguration,
                                               DKIPCTransportJSONRPCRequest::requestClass(),
                                               DKIPCTransportGenericNotification::notificationClass());
    if (!transport->run())
        return nullptr;
    auto response = transport->executeRequest(DKIPCTransportJSONRPCRequest("ping", nlohmann::json::object()));
    (void)transport->close();
    if (!response || !*response || !(*response)->result())
        return nullptr;
    return *(*response)->result();
}

class DesktopSyncLifecycleTest : public ::testing::Test {
protected:
    TemporaryFolder m_folder{"sync-life"};
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
    std::filesystem::path m_appData = m_folder.path() / "SyncService";

    std::shared_ptr<DKDesktopSyncLifecycleManager> makeManager(DKDesktopSyncLifecycleManagerConfiguration configuration)
    {
        configuration.logger = m_logger;
        return DKDesktopSyncLifecycleManager::managerWithConfiguration(std::move(configuration));
    }
    bool waitForLaunches(size_t count, std::chrono::milliseconds limit = kStartLimit)
    {
        return waitFor([&] { return launches(m_appData).size() >= count; }, limit);
    }
    // The waits the manager chose before each relaunch, as its warnings say.
    std::vector<std::chrono::milliseconds> relaunchDelays()
    {
        m_logger->flush();
        std::vector<std::chrono::milliseconds> delays;
        for (const auto& record : m_log->records())
            if (record.message == DKDesktopSyncLifecycleManager::kRelaunchMessage && record.params.is_object())
                delays.emplace_back(record.params.value("relaunchDelayMilliseconds", -1));
        return delays;
    }
    size_t relaunchWarnings()
    {
        m_logger->flush();
        size_t count = 0;
        for (const auto& record : m_log->records())
            count += record.message == DKDesktopSyncLifecycleManager::kRelaunchMessage && record.level == 300;
        return count;
    }
};

}  // namespace

TEST_F(DesktopSyncLifecycleTest, StartsTheEngineWithItsElevenArgumentsAndTheDebugFlagOfEachLaunch)
{
    bool debug = false;
    auto configuration = standInConfiguration(m_folder.path(), [&debug] { return debug; });
    auto manager = makeManager(configuration);
    ASSERT_TRUE(manager->run());
    ASSERT_TRUE(waitForLaunches(1));
    const std::vector<std::string> expected = {
        "--user_agent",  configuration.userAgent,      "--api_endpoint", *configuration.apiEndpoint,
        "--notify_endpoint", *configuration.notifyEndpoint, "--client_id", "CLIENT-ID",
        "--appdata_path", m_appData.string(), ""};
    EXPECT_EQ(launches(m_appData)[0].arguments, expected);
    EXPECT_TRUE(waitFor([&] { return ping(configuration).contains("drives"); })) << "no answer to the ping";
    struct stat info {};
    ASSERT_EQ(::stat(m_appData.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // Debug mode changes only the last argument, and only at the next launch.
    debug = true;
    ASSERT_TRUE(manager->run());
    ASSERT_TRUE(waitForLaunches(2));
    auto second = launches(m_appData)[1];
    EXPECT_EQ(second.arguments.back(), "-d");
    EXPECT_EQ(std::vector<std::string>(second.arguments.begin(), second.arguments.end() - 1),
              std::vector<std::string>(expected.begin(), expected.end() - 1));
    // The second launch stopped the first without a relaunch.
    EXPECT_NE(second.pid, launches(m_appData)[0].pid);
    EXPECT_EQ(::kill(launches(m_appData)[0].pid, 0), -1);
    EXPECT_EQ(relaunchWarnings(), 0u);
}

TEST_F(DesktopSyncLifecycleTest, AnEngineKilledByASignalRunsAgainOnTheSameEndpoints)
{
    auto configuration = standInConfiguration(m_folder.path());
    configuration.relaunchDelays = {100ms, 1s, 60s};
    auto manager = makeManager(configuration);
    // The end is reported before the relaunch, once.
    std::mutex eventsMutex;
    std::vector<std::string> events;
    auto record = [&](std::string event) {
        std::lock_guard lock(eventsMutex);
        events.push_back(std::move(event));
    };
    auto recorded = [&] {
        std::lock_guard lock(eventsMutex);
        return events;
    };
    manager->setEndedHandler([&] { record("ended"); });
    manager->setRelaunchHandler([&] { record("relaunched"); });
    ASSERT_TRUE(manager->run());
    ASSERT_TRUE(waitForLaunches(1));
    auto first = manager->enginePid();
    ASSERT_TRUE(first);

    ASSERT_EQ(::kill(*first, SIGKILL), 0);
    ASSERT_TRUE(waitForLaunches(2)) << m_log->text();
    auto all = launches(m_appData);
    EXPECT_NE(all[1].pid, all[0].pid);
    EXPECT_EQ(all[1].arguments, all[0].arguments);
    EXPECT_TRUE(waitFor([&] { return recorded().size() == 2 && manager->isUpAndRunning(); }));
    EXPECT_EQ(recorded(), (std::vector<std::string>{"ended", "relaunched"}));
    EXPECT_TRUE(waitFor([&] { return ping(configuration).contains("drives"); })) << "no answer on the same endpoints";
    EXPECT_EQ(relaunchWarnings(), 1u) << m_log->text();
    // The pid file names the new instance.
    auto pidFile = readWholeFile(*configuration.pidFile);
    ASSERT_TRUE(pidFile);
    EXPECT_TRUE(pidFile->starts_with(std::to_string(all[1].pid) + " ")) << *pidFile;
}

TEST_F(DesktopSyncLifecycleTest, AnEngineThatEndsAtStartIsRelaunchedWithDoublingDelaysUpToTheLimit)
{
    ASSERT_TRUE(writeControl(m_appData, {{"exit_at_start", true}}));
    auto configuration = standInConfiguration(m_folder.path());
    configuration.relaunchDelays = {200ms, 800ms, 60s};
    auto manager = makeManager(configuration);
    (void)manager->run();  // the engine may already have ended when the start is checked
    ASSERT_TRUE(waitForLaunches(5)) << m_log->text();
    auto all = launches(m_appData);
    std::vector<std::chrono::milliseconds> gaps;
    for (size_t index = 1; index < 5; ++index)
        gaps.push_back(all[index].monotonic - all[index - 1].monotonic);
    // Waits of 200, 400, 800 and 800 ms: the manager chose them, and each launch came no sooner (a start
    // adds its own time to each, which on a loaded machine can be more than a second).
    auto delays = relaunchDelays();
    ASSERT_GE(delays.size(), 4u) << m_log->text();
    const std::vector<std::chrono::milliseconds> expected = {200ms, 400ms, 800ms, 800ms};
    EXPECT_EQ(std::vector<std::chrono::milliseconds>(delays.begin(), delays.begin() + 4), expected)
        << "the waits double up to their limit";
    for (size_t index = 0; index < 4; ++index)
        EXPECT_GE(gaps[index], expected[index] - 10ms) << "launch " << index + 1 << " came before its wait ended";

    // Once the engine starts properly it stays up.
    ASSERT_TRUE(writeControl(m_appData, nlohmann::json::object()));
    EXPECT_TRUE(waitFor([&] { return manager->isUpAndRunning() && ping(configuration).contains("drives"); }, kStartLimit));
}

TEST_F(DesktopSyncLifecycleTest, TerminateStopsTheEngineAndASecondTerminateFindsNone)
{
    auto configuration = standInConfiguration(m_folder.path());
    auto manager = makeManager(configuration);
    EXPECT_FALSE(manager->isUpAndRunning());
    auto none = manager->terminate();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, DKDesktopSyncLifecycleManager::kNotRunningMessage);

    std::atomic<int> ends{0};
    manager->setEndedHandler([&ends] { ++ends; });
    ASSERT_TRUE(manager->run());
    ASSERT_TRUE(waitForLaunches(1));
    auto pid = manager->enginePid();
    ASSERT_TRUE(pid);
    ASSERT_TRUE(manager->terminate());
    EXPECT_TRUE(manager->waitUntilEnded(10s));
    EXPECT_EQ(ends.load(), 0) << "an engine stopped on request has not ended by itself";
    EXPECT_FALSE(manager->isUpAndRunning());
    EXPECT_EQ(::kill(*pid, 0), -1);
    // It ended on SIGTERM the way it ends itself: its sockets are gone.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.path() / "run"));
    EXPECT_FALSE(manager->terminate());
}

TEST_F(DesktopSyncLifecycleTest, AMissingEngineOrEndpointFailsTheLaunch)
{
    struct Case {
        const char* name;
        std::function<void(DKDesktopSyncLifecycleManagerConfiguration&)> change;
        const char* exceptionName;
    };
    const Case cases[] = {
        {"no executable", [&](auto& configuration) { configuration.enginePath = m_folder.path() / "missing"; },
         "Cannot find Storage Service"},
        {"not executable",
         [&](auto& configuration) {
             configuration.enginePath = m_folder.path() / "plain";
             std::ofstream(m_folder.path() / "plain") << "#!/bin/sh\n";
         },
         "Cannot find Storage Service"},
        {"no endpoint", [](auto& configuration) { configuration.notifyEndpoint.reset(); }, "Missing endpoint"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto configuration = standInConfiguration(m_folder.path());
        testCase.change(configuration);
        auto manager = makeManager(configuration);
        auto run = manager->run();
        ASSERT_FALSE(run);
        EXPECT_EQ(run.error().domain, DKDesktopSyncLifecycleManager::kErrorDomain);
        EXPECT_EQ(run.error().code, -1);
        EXPECT_EQ(run.error().message, "Cannot run Desktop Sync exception.");
        EXPECT_EQ(run.error().userInfo["exceptionInfo"].value("name", ""), testCase.exceptionName);
        EXPECT_FALSE(manager->isUpAndRunning());
    }
    EXPECT_TRUE(launches(m_appData).empty());
}

// The pid file names a process; the launch ends it only when it is this user's engine instance that the
// file recorded (same start time, same executable).
TEST_F(DesktopSyncLifecycleTest, ALaunchEndsOnlyTheStaleInstanceThatThePidFileNames)
{
    struct Case {
        const char* name;
        bool engineProgram;  // the stand-in engine, else another program
        bool sameStartTime;
        bool ended;
    };
    const Case cases[] = {
        {"our stale engine", true, true, true},
        {"another program under the recorded pid", false, true, false},
        {"a later process under the recorded pid", true, false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder{"sync-stale"};
        auto configuration = standInConfiguration(folder.path());
        auto strayFolder = folder.path() / "stray";
        std::vector<std::string> arguments = {
            "--user_agent", "x", "--api_endpoint", "ipc://" + (strayFolder / "a").string(), "--notify_endpoint",
            "ipc://" + (strayFolder / "n").string(), "--client_id", "", "--appdata_path", strayFolder.string(), ""};
        std::filesystem::create_directories(strayFolder);
        auto stray = testCase.engineProgram ? DaemonProcess::launch(FAKE_SYNC_SERVICE_PATH, arguments, nullptr)
                                            : DaemonProcess::launch("/bin/sleep", {"60"}, nullptr);
        ASSERT_TRUE(stray);
        auto pid = (*stray)->pid();
        if (testCase.engineProgram) {
            ASSERT_TRUE(waitFor([&] { return !launches(strayFolder).empty(); }));
        }
        auto startTime = startTimeOf(pid) + (testCase.sameStartTime ? 0 : 1);
        ASSERT_TRUE(writeFileAtomically(*configuration.pidFile, std::to_string(pid) + " " + std::to_string(startTime) + "\n", 0600));

        auto manager = makeManager(configuration);
        ASSERT_TRUE(manager->run());
        EXPECT_EQ((*stray)->waitForExit(testCase.ended ? 10s : 0ms).has_value(), testCase.ended);
        EXPECT_TRUE(manager->isUpAndRunning());
        (*stray)->stop(2s);
        ASSERT_TRUE(manager->terminate());
        EXPECT_TRUE(manager->waitUntilEnded(10s));
    }
}

// No engine outlives its manager: the one of the first launch, and the one started again after a crash,
// have ended (and been reaped) by the time the manager is gone.
TEST_F(DesktopSyncLifecycleTest, ReleasingTheManagerEndsItsEngineAlsoOneStartedAgain)
{
    struct Case {
        const char* name;
        bool crashFirst;
    };
    for (const Case& testCase : {Case{"first launch", false}, Case{"relaunched after a crash", true}}) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder{"sync-release"};
        auto configuration = standInConfiguration(folder.path());
        configuration.relaunchDelays = {100ms, 1s, 60s};
        auto appData = folder.path() / "SyncService";
        auto manager = makeManager(configuration);
        ASSERT_TRUE(manager->run());
        ASSERT_TRUE(waitFor([&] { return launches(appData).size() == 1; }, kStartLimit));
        if (testCase.crashFirst) {
            ASSERT_EQ(::kill(launches(appData)[0].pid, SIGKILL), 0);
            ASSERT_TRUE(waitFor([&] { return launches(appData).size() == 2 && manager->isUpAndRunning(); }, kStartLimit));
        }
        auto pid = launches(appData).back().pid;
        ASSERT_EQ(::kill(pid, 0), 0);
        manager.reset();
        if (testCase.crashFirst) {
            // The relaunch holds the manager until it has returned: the last release may come from there.
            EXPECT_TRUE(waitFor([&] { return ::kill(pid, 0) == -1; }, kStartLimit)) << "the engine outlived its manager";
        } else {
            EXPECT_EQ(::kill(pid, 0), -1) << "the engine outlived its manager";
        }
        for (const auto& launch : launches(appData))
            if (::kill(launch.pid, 0) == 0)
                ::kill(launch.pid, SIGKILL);
    }
}

// An engine that ended by itself waits for its relaunch delay; a stop meanwhile means no relaunch.
TEST_F(DesktopSyncLifecycleTest, ATerminateDuringTheRelaunchDelayCancelsTheRelaunch)
{
    auto configuration = standInConfiguration(m_folder.path());
    configuration.relaunchDelays = {1s, 1s, 60s};
    auto manager = makeManager(configuration);
    ASSERT_TRUE(manager->run());
    ASSERT_TRUE(waitForLaunches(1));
    auto pid = manager->enginePid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !manager->isUpAndRunning(); }, kStartLimit));
    EXPECT_FALSE(manager->terminate()) << "no engine runs";
    // Three times the delay: a relaunch that was still due would have come.
    EXPECT_FALSE(waitFor([&] { return launches(m_appData).size() >= 2; }, 3s)) << m_log->text();
    EXPECT_FALSE(manager->isUpAndRunning());
    // A launch on request works as before.
    ASSERT_TRUE(manager->run());
    EXPECT_TRUE(waitForLaunches(2));
}
