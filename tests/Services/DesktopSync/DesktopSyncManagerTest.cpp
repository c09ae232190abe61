// The sync-engine manager with the stand-in engine program as its real child: the start and its ping,
// requests one at a time with their parameters, the notifications handed to the delegate, requests made
// while the engine is down and run after its relaunch, relaunches of an engine that ends at every start,
// a request to an engine that ends, a held reply that times out, the quit, and the sync switch (the
// window's changer and the tool's).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "Common/Logger/Logger.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncAction.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncNetworkDiagnosticsParameters.h"
#include "Services/DesktopSync/Actions/DKDesktopSyncUpdateSettingsRequestObject.h"
#include "Services/DesktopSync/DKDesktopSyncDrivesAdapter.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/DesktopSync/DKDesktopSyncNotification.h"
#include "Services/DesktopSync/DKSyncAvailabilityChanger.h"
#include "Services/DesktopSync/DKSyncEngineCommandLineSyncAvailability.h"
#include "tests/Services/DesktopSync/support/SyncEngineTestSupport.h"
#include "tests/support/FakeSyncEngine/FakeSyncEngine.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace sync_engine_test;

namespace {

class RecordingDelegate final : public DKDesktopSyncManagerDelegate {
public:
    void desktopSyncManagerWillCallAction(DKDesktopSyncManager&, const DKDesktopSyncAction& action) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back("will " + action.method());
    }
    void desktopSyncManagerDidRecievedNotification(DKDesktopSyncManager&,
                                                   const std::shared_ptr<DKDesktopSyncNotification>& notification) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back("notification " + notification->method().value_or(""));
        m_notifications.push_back(notification);
    }
    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<std::shared_ptr<DKDesktopSyncNotification>> notifications() const
    {
        std::lock_guard lock(m_mutex);
        return m_notifications;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::shared_ptr<DKDesktopSyncNotification>> m_notifications;
};

// The outcomes of one request, in the order they came.
struct Outcomes {
    std::mutex mutex;
    std::vector<std::string> seen;  // "success <result>" or "failure <code>"
    void add(std::string outcome)
    {
        std::lock_guard lock(mutex);
        seen.push_back(std::move(outcome));
    }
    std::vector<std::string> all()
    {
        std::lock_guard lock(mutex);
        return seen;
    }
    DKDesktopSyncManager::Success success()
    {
        return [this](const std::optional<nlohmann::json>& result) { add("success " + (result ? result->dump() : "none")); };
    }
    DKDesktopSyncManager::Failure failure()
    {
        return [this](const std::optional<Error>& error, const std::shared_ptr<DKIPCTransportResponseProtocol>&) {
            add("failure " + (error ? std::to_string(error->code) : std::string("none")));
        };
    }
};

Drive testDrive()
{
    auto drive = Drive::make("Work", "DRIVE-1", "/home/u/Orvane/Work", "/home/u/Orvane Offline/Work", "ann@example.com",
                             "example.orvane.test", "actual.orvane.test", "DEVICE-1", "/", 7);
    return *drive;
}

class DesktopSyncManagerTest : public ::testing::Test {
protected:
    TemporaryFolder m_folder{"sync-mgr"};
    std::filesystem::path m_appData = m_folder.path() / "SyncService";
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<DKDesktopSyncManager> m_manager;

    // enginePath none: the stand-in engine.
    void makeManager(std::chrono::milliseconds receiveTimeout = 5s, DKDesktopSyncRelaunchDelays delays = {100ms, 1s, 60s},
                     std::optional<std::filesystem::path> enginePath = std::nullopt)
    {
        auto lifecycle = standInConfiguration(m_folder.path());
        lifecycle.relaunchDelays = delays;
        if (enginePath)
            lifecycle.enginePath = *enginePath;
        lifecycle.logger = m_logger;
        auto transport = DKIPCTransportConfiguration::configuration(*lifecycle.apiEndpoint, *lifecycle.notifyEndpoint,
                                                                    DKIPCTransportConfiguration::client);
        transport.receiveTimeout = receiveTimeout;
        m_manager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(transport, lifecycle);
        m_manager->setDelegate(m_delegate);
    }
    // The engine publishes its notifications; one published before the manager's subscription reached it
    // is lost (on a loaded machine that can take a while after the start). A test that counts
    // notifications first sees one request's notifications come through, on a drive of its own.
    bool waitUntilNotificationsFlow()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            auto before = m_delegate->notifications().size();
            Outcomes outcomes;
            m_manager->subscribePaths({"/Warm-up"}, "DRIVE-WARM-UP", false, outcomes.success(), outcomes.failure());
            if (waitFor([&] { return m_delegate->notifications().size() > before; }, 1s))
                return true;
        }
        return false;
    }
    // The notifications about one drive, in the order they came.
    std::vector<std::shared_ptr<DKDesktopSyncNotification>> notificationsOf(const std::string& driveId)
    {
        std::vector<std::shared_ptr<DKDesktopSyncNotification>> found;
        for (const auto& notification : m_delegate->notifications())
            if (notification->params().is_object() && notification->params().value("drive_id", std::string()) == driveId)
                found.push_back(notification);
        return found;
    }
    // The waits the lifecycle manager chose before each relaunch, as its warnings say.
    std::vector<std::chrono::milliseconds> relaunchDelays()
    {
        m_logger->flush();
        std::vector<std::chrono::milliseconds> delays;
        for (const auto& record : m_log->records())
            if (record.message == DKDesktopSyncLifecycleManager::kRelaunchMessage && record.params.is_object())
                delays.emplace_back(record.params.value("relaunchDelayMilliseconds", -1));
        return delays;
    }
    void TearDown() override
    {
        if (!m_manager)
            return;
        m_manager->terminating();
        (void)m_manager->lifecycleManager()->terminate();
        m_manager->lifecycleManager()->waitUntilEnded(10s);
        m_manager.reset();
    }
};

}  // namespace

TEST_F(DesktopSyncManagerTest, RunStartsTheEngineAndPingsItBeforeAnyRequestRuns)
{
    makeManager();
    Outcomes early;
    // Made before the start: it fails at once and runs once the ping was answered.
    m_manager->triggerSync("DRIVE-1", early.success(), early.failure());
    ASSERT_TRUE(waitFor([&] { return early.all().size() == 1; }));
    EXPECT_EQ(early.all()[0], "failure 600");
    EXPECT_TRUE(m_manager->isActionsQueueSuspended());

    ASSERT_TRUE(m_manager->run()) << m_log->text();
    ASSERT_TRUE(waitFor([&] { return early.all().size() == 2; }));
    EXPECT_EQ(early.all()[1], "success {}");
    auto requests = journal(m_appData);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0]["method"], "ping");
    EXPECT_EQ(requests[1]["method"], "trigger_sync");
    // A second run finds the engine running: no second ping.
    ASSERT_TRUE(m_manager->run());
    EXPECT_EQ(launches(m_appData).size(), 1u);
}

TEST_F(DesktopSyncManagerTest, EveryNotificationOfTheEngineReachesTheDelegateInOrder)
{
    makeManager();
    ASSERT_TRUE(m_manager->run()) << m_log->text();
    ASSERT_TRUE(waitUntilNotificationsFlow());
    Outcomes outcomes;
    m_manager->subscribePaths({"/Docs"}, "DRIVE-1", false, outcomes.success(), outcomes.failure());
    ASSERT_TRUE(waitFor([&] { return notificationsOf("DRIVE-1").size() >= 2; }));
    auto notifications = notificationsOf("DRIVE-1");
    EXPECT_EQ(notifications[0]->method(), "subscription_changed");
    EXPECT_EQ(notifications[1]->method(), "sync_status_update");
    EXPECT_EQ(notifications[1]->params()["drive_id"], "DRIVE-1");
    EXPECT_EQ(notifications[1]->topic(), "DS");
    auto events = m_delegate->events();
    EXPECT_EQ(events.front(), "will subscribe_path");
}

TEST_F(DesktopSyncManagerTest, RequestsMadeWhileTheEngineIsDownRunInOrderAfterItsRelaunch)
{
    makeManager();
    ASSERT_TRUE(m_manager->run()) << m_log->text();
    auto pid = m_manager->lifecycleManager()->enginePid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !m_manager->lifecycleManager()->isUpAndRunning(); }));

    Outcomes first, second;
    m_manager->changeSyncAvailability(false, first.success(), first.failure());
    m_manager->triggerSync("DRIVE-1", second.success(), second.failure());
    ASSERT_TRUE(waitFor([&] { return first.all().size() == 2 && second.all().size() == 2; }, 20s)) << m_log->text();
    EXPECT_EQ(first.all(), (std::vector<std::string>{"failure 600", "success {}"}));
    EXPECT_EQ(second.all(), (std::vector<std::string>{"failure 600", "success {}"}));
    // The relaunched engine got a ping of its own before the waiting requests, in their order.
    std::vector<std::string> methods;
    for (const auto& request : journal(m_appData))
        methods.push_back(request["method"]);
    EXPECT_EQ(methods, (std::vector<std::string>{"ping", "ping", "disable_sync", "trigger_sync"}));
    m_logger->flush();
    EXPECT_NE(m_log->text().find(DKDesktopSyncLifecycleManager::kRelaunchMessage), std::string::npos);
}

// The application's crash loop: every engine ends right after its start. Each relaunch comes after the
// wait the lifecycle manager chose, whatever became of the ping of the engine before. The engine is a
// tiny program that lives a moment (long enough to be pinged) and notes when it starts and ends, so the
// gap from one end to the next start is the manager's own: no engine start-up is in it.
TEST_F(DesktopSyncManagerTest, AnEngineThatEndsAtStartIsRelaunchedAfterEachChosenWaitNotAfterAPing)
{
    auto times = m_folder.path() / "engine-times";
    auto engine = m_folder.path() / "short-lived-engine";
    std::ofstream(engine) << "#!/bin/bash\n"
                          << "echo \"start $EPOCHREALTIME\" >> '" << times.string() << "'\n"
                          << "sleep 0.2\n"
                          << "echo \"end $EPOCHREALTIME\" >> '" << times.string() << "'\n"
                          << "exit 3\n";
    std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    // Each start and end in the order they came, in microseconds.
    auto readTimes = [&] {
        std::vector<std::pair<std::string, long long>> found;
        std::ifstream file(times);
        std::string kind, seconds;
        while (file >> kind >> seconds) {
            auto dot = seconds.find('.');
            if (dot == std::string::npos)
                continue;
            found.emplace_back(kind, std::stoll(seconds.substr(0, dot)) * 1'000'000 + std::stoll(seconds.substr(dot + 1)));
        }
        return found;
    };
    // A reply time-out longer than every wait below: a relaunch held by a ping would come that late.
    constexpr auto kReplyTimeout = 10s;
    makeManager(kReplyTimeout, {1s, 60s, 60s}, engine);
    (void)m_manager->run();  // its engine ends while it is pinged
    Outcomes waiting;
    m_manager->triggerSync("DRIVE-1", waiting.success(), waiting.failure());
    // Five starts and the four ends before the last.
    ASSERT_TRUE(waitFor([&] { return readTimes().size() >= 9; }, 90s)) << m_log->text();

    auto all = readTimes();
    auto delays = relaunchDelays();
    const std::vector<std::chrono::milliseconds> expected = {1s, 2s, 4s, 8s};
    ASSERT_GE(delays.size(), 4u) << m_log->text();
    EXPECT_EQ(std::vector<std::chrono::milliseconds>(delays.begin(), delays.begin() + 4), expected);
    std::vector<std::chrono::milliseconds> gaps;
    std::string gapsText;
    for (size_t index = 0; index < expected.size(); ++index) {
        const auto& end = all[index * 2 + 1];
        const auto& next = all[index * 2 + 2];
        ASSERT_EQ(end.first, "end");
        ASSERT_EQ(next.first, "start");
        gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(next.second - end.second)));
        gapsText += std::to_string(gaps.back().count()) + " ms ";
    }
    RecordProperty("relaunchGaps", gapsText);
    SCOPED_TRACE("from each end to the next start: " + gapsText);
    for (size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE("relaunch " + std::to_string(index + 1));
        EXPECT_GE(gaps[index], expected[index] - 20ms);
        EXPECT_LT(gaps[index], expected[index] + kReplyTimeout / 2);
    }
    // No engine answered a ping, so the request still waits.
    EXPECT_TRUE(m_manager->isActionsQueueSuspended());
    for (const auto& outcome : waiting.all())
        EXPECT_EQ(outcome, "failure 600");
}

// An engine that ends while a request waits for its reply: the request fails at once instead of after
// the reply time-out, and the next request reaches the relaunched engine after its ping.
TEST_F(DesktopSyncManagerTest, ARequestToAnEngineThatEndsFailsAtOnceAndTheNextReachesItsSuccessor)
{
    // A request that missed the engine's end would fail only at the reply time-out.
    constexpr auto kReplyTimeout = 20s;
    makeManager(kReplyTimeout);
    ASSERT_TRUE(m_manager->run()) << m_log->text();
    ASSERT_TRUE(writeControl(m_appData, {{"exit_on_request", "prepare_logs"}}));
    Outcomes ended, next;
    auto sent = std::chrono::steady_clock::now();
    m_manager->prepareLogs(ended.success(), ended.failure());
    ASSERT_TRUE(waitFor([&] { return ended.all().size() == 1; }, 30s));
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    RecordProperty("requestWaitedMilliseconds", std::to_string(waited.count()));
    EXPECT_LT(waited, kReplyTimeout / 2) << "the request waited " << waited.count() << " ms";
    EXPECT_TRUE(ended.all()[0].starts_with("failure")) << ended.all()[0];

    m_manager->triggerSync("DRIVE-1", next.success(), next.failure());
    ASSERT_TRUE(waitFor([&] { return !next.all().empty() && next.all().back() == "success {}"; }, 20s)) << m_log->text();
    std::vector<std::string> methods;
    for (const auto& request : journal(m_appData))
        methods.push_back(request["method"]);
    EXPECT_EQ(methods, (std::vector<std::string>{"ping", "prepare_logs", "ping", "trigger_sync"}));
    EXPECT_EQ(launches(m_appData).size(), 2u);
}

TEST_F(DesktopSyncManagerTest, ARunWhosePingWentUnansweredPingsAgainAtTheNextRun)
{
    ASSERT_TRUE(writeControl(m_appData, {{"hold_replies", {"ping"}}}));
    makeManager(1s);
    auto first = m_manager->run();
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message, DKDesktopSyncManager::kPingNotReceivedMessage);
    EXPECT_TRUE(m_manager->isActionsQueueSuspended());

    ASSERT_TRUE(writeControl(m_appData, nlohmann::json::object()));
    ASSERT_TRUE(waitFor([&] { return m_manager->run().has_value(); }, 30s)) << m_log->text();
    EXPECT_FALSE(m_manager->isActionsQueueSuspended());
    EXPECT_EQ(launches(m_appData).size(), 1u) << "the running engine is pinged, not started again";
    Outcomes outcomes;
    m_manager->triggerSync("DRIVE-1", outcomes.success(), outcomes.failure());
    ASSERT_TRUE(waitFor([&] { return outcomes.all().size() == 1; }, 10s));
    EXPECT_EQ(outcomes.all()[0], "success {}");
}

TEST_F(DesktopSyncManagerTest, AHeldReplyTimesOutAndTheNextRequestIsAnswered)
{
    makeManager(1s);
    // With a 1 s time-out the first ping can go unanswered while a loaded machine starts the engine.
    ASSERT_TRUE(waitFor([&] { return m_manager->run().has_value(); }, 30s)) << m_log->text();
    ASSERT_TRUE(writeControl(m_appData, {{"hold_replies", {"prepare_logs"}}}));
    Outcomes held, next;
    m_manager->prepareLogs(held.success(), held.failure());
    m_manager->triggerSync("DRIVE-1", next.success(), next.failure());
    ASSERT_TRUE(waitFor([&] { return held.all().size() == 1; }, 10s));
    EXPECT_EQ(held.all()[0], "failure -1");  // the transport's time-out
    ASSERT_TRUE(writeControl(m_appData, nlohmann::json::object()));
    ASSERT_TRUE(waitFor([&] { return next.all().size() == 1; }, 10s));
    EXPECT_EQ(next.all()[0], "success {}");
}

TEST_F(DesktopSyncManagerTest, QuittingSendsTerminateAndLeavesNoEngine)
{
    makeManager();
    ASSERT_TRUE(m_manager->run()) << m_log->text();
    auto pid = m_manager->lifecycleManager()->enginePid();
    ASSERT_TRUE(pid);
    m_manager->terminating();
    Outcomes outcomes;
    m_manager->terminate(outcomes.success(), outcomes.failure());
    ASSERT_TRUE(waitFor([&] { return outcomes.all().size() == 1; }));
    EXPECT_EQ(outcomes.all()[0], "success {}");
    EXPECT_TRUE(m_manager->lifecycleManager()->waitUntilEnded(10s));
    EXPECT_EQ(::kill(*pid, 0), -1);
    EXPECT_EQ(launches(m_appData).size(), 1u);
    EXPECT_FALSE(m_manager->lifecycleManager()->isUpAndRunning());
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.path() / "run"));
}

namespace {

// A Unix socket file at `path` that no process listens on, as an engine killed on the spot leaves it.
bool plantStaleSocket(const std::filesystem::path& path)
{
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    bool bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(descriptor);
    return bound;
}

bool logged(const RecordingLogBackend& log, const std::string& message)
{
    for (const auto& record : log.records())
        if (record.message == message)
            return true;
    return false;
}

}  // namespace

// The application's end, for each way the engine meets it: an engine that answers "terminate" ends by
// itself; one that holds that reply, or never answered its ping, is ended by SIGTERM; one that answers
// but does not end, whatever it is told (as when it waits for a stalled service), is killed; none is
// started again; and socket files of an engine that is gone are removed.
TEST_F(DesktopSyncManagerTest, ShutDownEndsTheEngineEveryWayAndRemovesWhatItLeftBehind)
{
    struct Case {
        const char* name;
        nlohmann::json control;  // written before the run
        bool run;                // false: no engine was ever started
        bool pingAnswered;
        bool graceful;           // "terminate" answered
        bool terminateSent;
    };
    const Case cases[] = {
        {"answers terminate", nlohmann::json::object(), true, true, true, true},
        {"holds the terminate reply", {{"hold_replies", {"terminate"}}}, true, true, false, true},
        {"never answered its ping", {{"hold_replies", {"ping"}}}, true, false, false, false},
        {"answers terminate and does not end", {{"outlive_end", true}}, true, true, true, true},
        {"never started, sockets left behind", nlohmann::json::object(), false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder{"sync-shutdown"};
        auto appData = folder.path() / "SyncService";
        auto log = std::make_shared<RecordingLogBackend>();
        auto logger = std::make_shared<Logger>(Logger::Backends{log});
        auto lifecycle = standInConfiguration(folder.path());
        lifecycle.logger = logger;
        auto transport = DKIPCTransportConfiguration::configuration(*lifecycle.apiEndpoint, *lifecycle.notifyEndpoint,
                                                                    DKIPCTransportConfiguration::client);
        transport.receiveTimeout = 1s;
        auto manager = DKDesktopSyncManagerFactory::managerWithTransportConfiguration(transport, lifecycle);
        // An engine left running by a failed assertion is ended all the same.
        std::shared_ptr<void> endEngine(nullptr, [lifecycleManager = manager->lifecycleManager()](void*) {
            lifecycleManager->setIsTerminating(true);
            auto pid = lifecycleManager->enginePid();
            (void)lifecycleManager->terminate();
            if (!lifecycleManager->waitUntilEnded(10s) && pid)
                ::kill(*pid, SIGKILL);  // one that ignores SIGTERM
            lifecycleManager->waitUntilEnded(10s);
        });
        ASSERT_TRUE(writeControl(appData, c.control));
        std::optional<int> pid;
        if (c.run) {
            ASSERT_EQ(manager->run().has_value(), c.pingAnswered) << log->text();
            pid = manager->lifecycleManager()->enginePid();
            ASSERT_TRUE(pid);
        } else {
            ASSERT_TRUE(plantStaleSocket(folder.path() / "run" / "sync-api"));
            ASSERT_TRUE(plantStaleSocket(folder.path() / "run" / "sync-notify"));
        }

        manager->shutDown();

        EXPECT_FALSE(manager->lifecycleManager()->isUpAndRunning());
        if (pid) {
            EXPECT_EQ(::kill(*pid, 0), -1);
        }
        EXPECT_EQ(launches(appData).size(), c.run ? 1u : 0u) << "no engine is started at the end";
        logger->flush();
        EXPECT_EQ(logged(*log, DKDesktopSyncManager::kTerminatedGracefullyMessage), c.graceful) << log->text();
        bool terminateSent = false;
        for (const auto& request : journal(appData))
            terminateSent = terminateSent || request["method"] == "terminate";
        EXPECT_EQ(terminateSent, c.terminateSent);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "run"));
    }
}

// Every request with the parameters it sends, as the engine received them (secrets masked in its
// journal), and the members of the replies its callers read.
TEST_F(DesktopSyncManagerTest, EveryRequestSendsItsParameters)
{
    makeManager();
    ASSERT_TRUE(m_manager->run()) << m_log->text();
    auto drive = testDrive();
    Token token;
    token.accessToken = "ACCESS-TOKEN-1";
    DKDesktopSyncNetworkDiagnosticsParameters diagnostics;
    diagnostics.connectivityCheckTroubleshootIP = "10.0.0.1";
    auto settings = DKDesktopSyncUpdateSettingsRequestObject::initWithPreferences(
        {{"debuglogging", true}, {"proxy", true}, {"serverip", "proxy.test"}, {"serverport", "3128"},
         {"pauthentication", true}, {"pusername", "bob"}, {"ppassword", "PROXY-SECRET"}, {"maxUploadKBps", 100},
         {"maxDownloadKBps", ""}},
        std::vector<std::string>{"DRIVE-1"});
    using Call = std::function<void(DKDesktopSyncManager&, DKDesktopSyncManager::Success, DKDesktopSyncManager::Failure)>;
    struct Case {
        Call call;
        std::string method;
        nlohmann::json params;
    };
    const Case cases[] = {
        {[&](auto& m, auto s, auto f) { m.addDrive(drive, token, "/home/u/Desktop/Orvane Cancelled Uploads/Work", s, f); },
         "add_drive",
         {{"drive_id", "DRIVE-1"}, {"offline_path", "/home/u/Orvane Offline/Work"}, {"user", "ann_example.com"},
          {"domain", "actual.orvane.test"}, {"oauth_token", FakeSyncEngine::kMaskedSecret},
          {"unsynced_content_location", "/home/u/Desktop/Orvane Cancelled Uploads/Work"}}},
        {[&](auto& m, auto s, auto f) { m.updateDrive(drive, token, "/u", s, f); }, "update_drive",
         {{"drive_id", "DRIVE-1"}, {"oauth_token", FakeSyncEngine::kMaskedSecret}, {"unsynced_content_location", "/u"}}},
        {[&](auto& m, auto s, auto f) { m.removeDrive(drive, s, f); }, "remove_drive", {{"drive_id", "DRIVE-1"}, {"wipe", false}}},
        {[&](auto& m, auto s, auto f) { m.removeDrive(drive, true, s, f); }, "remove_drive", {{"drive_id", "DRIVE-1"}, {"wipe", true}}},
        {[&](auto& m, auto s, auto f) { m.mountDrive(drive, s, f); }, "start_sync", {{"drive_id", "DRIVE-1"}}},
        {[&](auto& m, auto s, auto f) { m.unmountDrive(drive, s, f); }, "stop_sync", {{"drive_id", "DRIVE-1"}}},
        {[&](auto& m, auto s, auto f) { m.stopSync(drive, s, f); }, "stop_sync", {{"drive_id", "DRIVE-1"}}},
        {[&](auto& m, auto s, auto f) { m.triggerSync("DRIVE-1", s, f); }, "trigger_sync", {{"drive_id", "DRIVE-1"}}},
        {[&](auto& m, auto s, auto f) { m.subscribePaths({"/A", "/B"}, "DRIVE-1", false, s, f); }, "subscribe_path",
         {{"drive_id", "DRIVE-1"}, {"path", {"/A", "/B"}}}},
        {[&](auto& m, auto s, auto f) { m.subscribePaths({"/A"}, "DRIVE-1", true, s, f); }, "subscribe_path",
         {{"drive_id", "DRIVE-1"}, {"path", {"/A"}}, {"restore", true}}},
        {[&](auto& m, auto s, auto f) { m.unsubscribePaths({"/A"}, "DRIVE-1", s, f); }, "unsubscribe_path",
         {{"drive_id", "DRIVE-1"}, {"path", {"/A"}}}},
        {[&](auto& m, auto s, auto f) { m.includePaths({"/A/x"}, "DRIVE-1", s, f); }, "include_path",
         {{"drive_id", "DRIVE-1"}, {"path", {"/A/x"}}}},
        {[&](auto& m, auto s, auto f) { m.excludePaths({"/A/y"}, "DRIVE-1", s, f); }, "exclude_path",
         {{"drive_id", "DRIVE-1"}, {"path", {"/A/y"}}}},
        {[&](auto& m, auto s, auto f) { m.unsubscribeAllPathsDriveId("DRIVE-1", s, f); }, "unsubscribe_all",
         {{"drive_id", "DRIVE-1"}, {"path", ""}}},
        {[&](auto& m, auto s, auto f) { m.subscribedPathsDriveId("DRIVE-1", s, f); }, "get_subscribed_paths",
         {{"drive_id", "DRIVE-1"}}},
        {[&](auto& m, auto s, auto f) { m.resendStatusesForPath("/A", "DRIVE-1", s, f); }, "notify_path_status",
         {{"drive_id", "DRIVE-1"}, {"path", "/A"}}},
        {[&](auto& m, auto s, auto f) { m.addConnectedFolder("DRIVE-1", "/home/u/Pics", "/Pics", true, s, f); },
         "register_connected_folder",
         {{"drive_id", "DRIVE-1"}, {"local_path", "/home/u/Pics"}, {"cloud_path", "/Pics"}, {"unregister_cloud_subfolders", true}}},
        {[&](auto& m, auto s, auto f) { m.removeConnectedFolder("DRIVE-1", "/home/u/Pics", false, s, f); },
         "unregister_connected_folder",
         {{"drive_id", "DRIVE-1"}, {"local_path", "/home/u/Pics"}, {"remove_cloud_folder", false}}},
        {[&](auto& m, auto s, auto f) { m.fetchConnectedFolders("DRIVE-1", s, f); }, "get_connected_folders",
         {{"drive_id", "DRIVE-1"}}},
        {[&](auto& m, auto s, auto f) { m.fetchSyncFilesForDriveId("DRIVE-1", 17, 50, s, f); }, "get_recent_paths",
         {{"drive_id", "DRIVE-1"}, {"limit", 50}, {"op_info", {1, 2}}}},
        {[&](auto& m, auto s, auto f) { m.fetchSyncFilesForDriveId("DRIVE-1", 0x3F, -1, s, f); }, "get_recent_paths",
         {{"drive_id", "DRIVE-1"}, {"op_info", {1, 2, 3, 11, 12, 13}}}},
        {[&](auto& m, auto s, auto f) { m.fetchSkippedFilesForDriveId("DRIVE-1", 0, 20, s, f); }, "get_skipped_paths",
         {{"drive_id", "DRIVE-1"}, {"include_skips", true}, {"include_excluded", true}, {"collapse_folders", true}, {"limit", 20}}},
        {[&](auto& m, auto s, auto f) {
             m.ignoreSkippedFiles("DRIVE-1", {{{"path", "/A/f"}, {"location_id", 3}}}, s, f);
         },
         "ignore_skip", {{"drive_id", "DRIVE-1"}, {"paths", {{{"path", "/A/f"}, {"location_id", 3}}}}}},
        {[&](auto& m, auto s, auto f) { m.ignoreSkippedFiles("DRIVE-1", nullptr, s, f); }, "ignore_skip",
         {{"drive_id", "DRIVE-1"}, {"paths", nlohmann::json::array()}}},
        {[&](auto& m, auto s, auto f) { m.fetchBatchStatusForDriveId("DRIVE-1", 42, s, f); }, "get_batch_status",
         {{"drive_id", "DRIVE-1"}, {"batch_id", 42}}},
        {[&](auto& m, auto s, auto f) { m.fetchStatsForDrive(drive, s, f); }, "stats", {{"drive_id", "DRIVE-1"}}},
        {[&](auto& m, auto s, auto f) { m.updateSettingsWithParameters(settings, s, f); }, "update_settings",
         {{"debug", true}, {"max_upload_KBps", 100}, {"max_download_KBps", ""}, {"registered_drives", {"DRIVE-1"}},
          {"http_proxy", {{"host", "proxy.test:3128"}, {"user", "bob"}, {"passwd", FakeSyncEngine::kMaskedSecret}}}}},
        {[&](auto& m, auto s, auto f) { m.changeSyncAvailability(true, s, f); }, "enable_sync", nlohmann::json::object()},
        {[&](auto& m, auto s, auto f) { m.changeSyncAvailability(false, s, f); }, "disable_sync", nlohmann::json::object()},
        {[&](auto& m, auto s, auto f) { m.networkDiagnosticWithDrive(drive, "ACTION-9", diagnostics, s, f); },
         "perform_network_diagnostics",
         {{"drive_id", "DRIVE-1"}, {"remote_action_id", "ACTION-9"},
          {"parameters", {{"connectivityCheckTroubleshootApiEndpoint", ""}, {"connectivityCheckTroubleshootIP", "10.0.0.1"},
                          {"connectivityCheckTroubleshootPublicDomain", ""}}}}},
        {[&](auto& m, auto s, auto f) { m.prepareLogs(s, f); }, "prepare_logs", nlohmann::json::object()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.method + " " + testCase.params.dump());
        auto before = journal(m_appData).size();
        Outcomes outcomes;
        testCase.call(*m_manager, outcomes.success(), outcomes.failure());
        ASSERT_TRUE(waitFor([&] { return outcomes.all().size() == 1; }));
        EXPECT_TRUE(outcomes.all()[0].starts_with("success")) << outcomes.all()[0];
        auto requests = journal(m_appData);
        ASSERT_GT(requests.size(), before);
        EXPECT_EQ(requests.back()["method"], testCase.method);
        EXPECT_EQ(requests.back()["params"], testCase.params);
    }
    // The token reaches the engine (its state), never its journal nor a log.
    Outcomes added;
    m_manager->addDrive(drive, token, "/u", added.success(), added.failure());
    ASSERT_TRUE(waitFor([&] { return added.all().size() == 1; }));
    auto state = readWholeFile(m_appData / "state.json");
    ASSERT_TRUE(state);
    EXPECT_NE(state->find("ACCESS-TOKEN-1"), std::string::npos);
    auto journalText = readWholeFile(m_appData / "requests.jsonl");
    ASSERT_TRUE(journalText);
    EXPECT_EQ(journalText->find("ACCESS-TOKEN-1"), std::string::npos);
    EXPECT_EQ(journalText->find("PROXY-SECRET"), std::string::npos);
    m_logger->flush();
    EXPECT_EQ(m_log->text().find("ACCESS-TOKEN-1"), std::string::npos);
    EXPECT_EQ(m_log->text().find("PROXY-SECRET"), std::string::npos);
}

TEST_F(DesktopSyncManagerTest, UpdateDriveAddsADriveTheEngineDoesNotListAndTheDrivesAdapterAnswersOnce)
{
    makeManager();
    ASSERT_TRUE(m_manager->run()) << m_log->text();
    DKDesktopSyncDrivesAdapter adapter(m_manager);
    EXPECT_TRUE(adapter.isEngineRunning());
    Token token;
    token.accessToken = "T";
    std::atomic<int> answers{0};
    adapter.updateDrive(testDrive(), token, "/u", [&](const nlohmann::json&) { ++answers; }, [&](const Error&) { answers += 100; });
    ASSERT_TRUE(waitFor([&] { return answers.load() == 1; }));
    std::vector<std::string> methods;
    for (const auto& request : journal(m_appData))
        methods.push_back(request["method"]);
    EXPECT_EQ(methods, (std::vector<std::string>{"ping", "ping", "add_drive"}));
}

TEST_F(DesktopSyncManagerTest, TheDrivesAdapterHandsOnTheEngineStatisticsAsTheyAreAndKeepsNoneWhileItIsDown)
{
    ASSERT_TRUE(writeControl(m_appData, {{"stats", {{"UUID-A", {{"file_count", 3}, {"memory_used", 42}}},
                                                   {"UUID-L", nlohmann::json::array({1, 2})}}},
                                         {"unanswered", {"UUID-H"}}}));
    makeManager(1s);
    // With a 1 s time-out the first ping can go unanswered while a loaded machine starts the engine.
    ASSERT_TRUE(waitFor([&] { return m_manager->run().has_value(); }, 30s)) << m_log->text();
    DKDesktopSyncDrivesAdapter adapter(m_manager);
    struct Outcome {
        std::optional<nlohmann::json> statistics;
        std::optional<Error> error;
    };
    auto fetch = [&](const std::string& driveId) {
        auto drive = Drive::make("Work", driveId, "/m/" + driveId, "/o/" + driveId, "ann", "a.example.com", "a.example.com",
                                 "DEVICE-1", "", 1);
        struct Seen {
            std::mutex mutex;
            std::vector<Outcome> outcomes;
            void add(Outcome outcome)
            {
                std::lock_guard lock(mutex);
                outcomes.push_back(std::move(outcome));
            }
            std::vector<Outcome> all()
            {
                std::lock_guard lock(mutex);
                return outcomes;
            }
        };
        auto seen = std::make_shared<Seen>();
        adapter.fetchStatsForDrive(
            *drive, [seen](const nlohmann::json& statistics) { seen->add({statistics, std::nullopt}); },
            [seen](const Error& error) { seen->add({std::nullopt, error}); });
        EXPECT_TRUE(waitFor([&] { return !seen->all().empty(); }));
        m_manager->callbacksQueue()->sync([] {});  // a second answer would be queued behind the first by now
        auto outcomes = seen->all();
        EXPECT_EQ(outcomes.size(), 1u);
        return outcomes.empty() ? Outcome{} : outcomes.front();
    };

    EXPECT_EQ(fetch("UUID-A").statistics, (nlohmann::json{{"file_count", 3}, {"memory_used", 42}}));
    // A hung engine fails the call at the time-out; the next call is answered again.
    auto hung = fetch("UUID-H");
    ASSERT_TRUE(hung.error);
    EXPECT_FALSE(hung.statistics);
    // Answers that are not statistics reach the caller unchanged (an unknown drive's refusal, a list).
    EXPECT_EQ(fetch("UUID-Z").statistics, (nlohmann::json{{"error", {{"message", "Unknown drive"}}}}));
    EXPECT_EQ(fetch("UUID-L").statistics, nlohmann::json::array({1, 2}));
    auto statsSent = [&] {
        std::vector<nlohmann::json> sent;
        for (const auto& request : journal(m_appData))
            if (request["method"] == "stats")
                sent.push_back(request["params"]);
        return sent;
    };
    EXPECT_EQ(statsSent(), (std::vector<nlohmann::json>{{{"drive_id", "UUID-A"}}, {{"drive_id", "UUID-H"}},
                                                        {{"drive_id", "UUID-Z"}}, {{"drive_id", "UUID-L"}}}));

    // While the engine is down a statistics request fails at once and is not sent to its successor.
    auto pid = m_manager->lifecycleManager()->enginePid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !m_manager->lifecycleManager()->isUpAndRunning(); }));
    auto down = fetch("UUID-A");
    ASSERT_TRUE(down.error);
    EXPECT_EQ(down.error->code, DKDesktopSyncManager::kNotRunningCode);
    Outcomes after;
    m_manager->triggerSync("DRIVE-1", after.success(), after.failure());
    ASSERT_TRUE(waitFor([&] { return !after.all().empty() && after.all().back().starts_with("success"); }, 30s));
    EXPECT_EQ(statsSent().size(), 4u);
}

namespace {

// The command-line service's switch as the application has it: the monitor's state, recorded.
class RecordingSyncSwitch final : public CommandLineSyncAvailability {
public:
    bool isInterfaceEnabled() override { return true; }
    bool isSyncEnabled() override { return enabled.load(); }
    bool isAnyDriveMounted() override { return true; }
    void setSyncAvailability(bool value) override
    {
        enabled = value;
        ++changes;
    }
    std::atomic<bool> enabled{true};
    std::atomic<int> changes{0};
};

}  // namespace

TEST_F(DesktopSyncManagerTest, TheSyncSwitchFollowsOnlyWhatTheEngineAcceptedAlsoWhenItWasDown)
{
    makeManager();
    ASSERT_TRUE(m_manager->run()) << m_log->text();
    auto monitor = ConnectionMonitor::create();
    monitor->setInterfaceAvailabilityWithState(true);
    monitor->setSyncAvailabilityWithState(false);
    auto changer = DKSyncAvailabilityChanger::create(m_manager, nullptr, monitor);

    // Down: the request fails at once and waits; the relaunched engine holds its answer a moment.
    ASSERT_TRUE(writeControl(m_appData, {{"hold_replies", {"enable_sync"}}}));
    auto pid = m_manager->lifecycleManager()->enginePid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(::kill(*pid, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !m_manager->lifecycleManager()->isUpAndRunning(); }));
    changer->enable();
    EXPECT_TRUE(waitFor([&] { return !changer->isEnabling(); }));
    EXPECT_FALSE(changer->isEnabled());
    auto enableSent = [&] {
        for (const auto& request : journal(m_appData))
            if (request["method"] == "enable_sync")
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(enableSent, 20s)) << m_log->text();
    EXPECT_FALSE(changer->isEnabled()) << "the engine has not answered yet";
    ASSERT_TRUE(writeControl(m_appData, nlohmann::json::object()));
    ASSERT_TRUE(waitFor([&] { return changer->isEnabled(); }, 10s));
    EXPECT_FALSE(changer->isEnabling());

    // Off again; no interface means off whatever was asked.
    changer->disable();
    EXPECT_FALSE(changer->isEnabling());
    ASSERT_TRUE(waitFor([&] { return !changer->isEnabled(); }, 10s));
    changer->enable();
    ASSERT_TRUE(waitFor([&] { return changer->isEnabled(); }, 10s));
    monitor->setInterfaceAvailabilityWithState(false);
    EXPECT_FALSE(changer->isEnabled());

    // The tool's switch answers from the monitor at once and tells the engine too.
    auto inner = std::make_shared<RecordingSyncSwitch>();
    DKSyncEngineCommandLineSyncAvailability toolSwitch(inner, m_manager);
    toolSwitch.setSyncAvailability(false);
    EXPECT_EQ(inner->changes.load(), 1);
    EXPECT_FALSE(toolSwitch.isSyncEnabled());
    ASSERT_TRUE(waitFor([&] {
        auto state = nlohmann::json::parse(readWholeFile(m_appData / "state.json").value_or(""), nullptr, false);
        return state.is_object() && state.value("sync_enabled", true) == false;
    }, 10s));
    std::vector<std::string> switches;
    for (const auto& request : journal(m_appData))
        if (request["method"] == "enable_sync" || request["method"] == "disable_sync")
            switches.push_back(request["method"]);
    EXPECT_EQ(switches, (std::vector<std::string>{"enable_sync", "disable_sync", "enable_sync", "disable_sync"}));
}
