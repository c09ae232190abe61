// The extension's way to the application: which ports files it trusts, when it builds a new client, and
// what its service sends and passes on, against a real IPC server on this user's sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>

#include "Common/Logger/DKLogger.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "FinderExtension/Connection/DKDataConnectorMonitor.h"
#include "FinderExtension/Service/DKFinderSyncService.h"
#include "tests/FinderExtension/FinderTestDrives.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;

namespace {

// Writes the ports file and moves its date on by a second each time, so a rewrite within one clock tick
// still counts as a change.
void writePortsFile(const fs::path& path, const nlohmann::json& content)
{
    static int generation = 0;
    // The temporary stream closes at the end of this statement, so its write can't overwrite the
    // date set next.
    std::ofstream(path) << content.dump();
    // The third call in a test run, for example, dates the file three seconds ahead. The counter
    // is shared by the tests of the process and never goes back.
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(++generation));
}

// Keeps each client it is handed, so the tests can count them and look at them later. It has no
// lock: the tests read it right after refresh() and expect the monitor to have reported by then.
struct RecordingMonitorDelegate : DKDataConnectorMonitorDelegate {
    std::vector<std::shared_ptr<OrvaneDriveClient>> clients;
    int connected = 0;
    int lost = 0;
    void dataConnectorMonitorDidRefreshWithNewClient(DKDataConnectorMonitor&, std::shared_ptr<OrvaneDriveClient> c) override
    {
        clients.push_back(std::move(c));
    }
    void dataConnectorMonitorDidConnectToApplication(DKDataConnectorMonitor&) override { ++connected; }
    void dataConnectorMonitorDidLoseConnectionToApplication(DKDataConnectorMonitor&) override { ++lost; }
};

// Turns each service callback into a named event with its parameters, in order of arrival. The
// lock is needed because tests poll the events while replies and notifications are still coming
// in.
struct RecordingServiceDelegate : DKFinderSyncServiceDelegate {
    mutable std::mutex mutex;
    std::vector<std::pair<std::string, nlohmann::json>> events;
    void record(std::string name, const nlohmann::json& params)
    {
        std::lock_guard lock(mutex);
        events.emplace_back(std::move(name), params);
    }
    // Returns copies, so a test can index and loop over the result after the lock is released
    // while new events are still being added.
    std::vector<nlohmann::json> eventsNamed(const std::string& name) const
    {
        std::lock_guard lock(mutex);
        std::vector<nlohmann::json> found;
        for (const auto& [n, p] : events)
            if (n == name)
                found.push_back(p);
        return found;
    }
    void finderSyncServiceDidReceiveMountedDrives(const nlohmann::json& p) override { record("drives", p); }
    void finderSyncServiceDidReceiveSubscribedPaths(const nlohmann::json& p) override { record("subscribed", p); }
    void finderSyncServiceDidReceiveSyncPathStatuses(const nlohmann::json& p) override { record("statuses", p); }
    void finderSyncServiceDidReceiveSkippedFiles(const nlohmann::json& p) override { record("skipped", p); }
    void finderSyncServiceDidRemoveSkippedFiles(const nlohmann::json& p) override { record("skippedRemoved", p); }
    void finderSyncServiceDidStartUpload(const nlohmann::json& p) override { record("uploadStarted", p); }
    void finderSyncServiceDidFinishUpload(const nlohmann::json& p) override { record("uploadFinished", p); }
    void finderSyncServiceDidReceiveCloudConfiguration(const nlohmann::json& p) override { record("cloudConfiguration", p); }
    void finderSyncServiceDidReceiveVortiqSyncedFolders(const nlohmann::json& p) override { record("vortiqFolders", p); }
    void finderSyncServiceDidUpdateVortiqSyncedFolders(const nlohmann::json& p) override { record("vortiqUpdate", p); }
    // Joins the two arguments into one object, so a test can compare this event as a whole like
    // the others.
    void finderSyncServiceDidReceiveConnectionReachability(bool online, const nlohmann::json& offline) override
    {
        record("reachability", {{"online", online}, {"offlineDriveIds", offline}});
    }
};

}  // namespace

// Checks the rule that decides which endpoints of a ports file may be connected to: the loopback
// address with a port from 1 to 65535, or a socket lying directly in the given runtime folder.
TEST(FinderPortsFile, OnlyThisUsersLocalEndpointsAreTrusted)
{
    const fs::path runtime = "/run/user/1000/orvane";
    // The refused rows sit close to the accepted ones. Port 65536 is one too high, "5555x" has
    // text after a valid number, and "/run/user/1000/orvane/../other/api" begins with the right
    // folder but leaves it. "sub/api" lies one level too deep, and a path that ends at the
    // folder's slash names no socket.
    struct Case {
        const char* endpoint;
        bool local;
    } cases[] = {
        {"tcp://127.0.0.1:5555", true},
        {"ipc:///run/user/1000/orvane/123-abc-api", true},
        {"tcp://127.0.0.1:0", false},
        {"tcp://127.0.0.1:65536", false},
        {"tcp://127.0.0.1:", false},
        {"tcp://10.0.0.1:5555", false},
        {"tcp://0.0.0.0:5555", false},
        {"tcp://127.0.0.1:5555x", false},
        {"ipc:///tmp/someone-else-api", false},
        {"ipc:///run/user/1000/orvane/../other/api", false},
        {"ipc:///run/user/1000/orvane/sub/api", false},
        {"ipc://relative/api", false},
        {"ipc:///run/user/1000/orvane/", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DKDataConnectorIPCConfigurationFile::isLocalEndpoint(c.endpoint, runtime), c.local) << c.endpoint;
    // An empty runtime folder must not match the root: "/api" would otherwise count as lying
    // directly in it.
    EXPECT_FALSE(DKDataConnectorIPCConfigurationFile::isLocalEndpoint("ipc:///api", ""));
}

// Runs the monitor alone, without the service, so each refresh() in a test is one look at the
// ports file.
class FinderMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server gets the same folder that the monitor below takes as its runtime folder, so
        // its endpoints pass the check for local ones.
        fake = FakeApplicationIPC::start(folder.path());
        ASSERT_TRUE(fake);
        monitor.setDelegate(delegate);
    }
    nlohmann::json ports() const { return {{"api", fake->apiEndpoint()}, {"notifications", fake->notifyEndpoint()}}; }

    // The order of these members matters, as they are initialised from top to bottom: the ports
    // path is built from the folder, and the monitor from both.
    TemporaryFolder folder{"orvane-finder-monitor"};
    fs::path portsPath = folder.path() / "ipcPorts.json";
    std::unique_ptr<FakeApplicationIPC> fake;
    std::shared_ptr<RecordingMonitorDelegate> delegate = std::make_shared<RecordingMonitorDelegate>();
    DKDataConnectorMonitor monitor{DKDataConnectorIPCConfigurationFile(portsPath, folder.path())};
};

TEST_F(FinderMonitorTest, NewClientPerChangeOfTheFileAndOneLostConnectionWhenItGoes)
{
    // There is no ports file yet, which gives no client and isn't counted as a lost connection
    // later on.
    monitor.refresh();
    EXPECT_TRUE(delegate->clients.empty());

    writePortsFile(portsPath, ports());
    monitor.refresh();
    ASSERT_EQ(delegate->clients.size(), 1u);
    EXPECT_EQ(delegate->connected, 1);
    EXPECT_TRUE(delegate->clients[0]->isConnected());
    monitor.refresh();  // unchanged file: no new client
    EXPECT_EQ(delegate->clients.size(), 1u);

    writePortsFile(portsPath, ports());  // the application wrote the same endpoints again
    monitor.refresh();
    // The file's date decides, not its content: equal endpoints under a newer date still give a
    // new client, since another run of the application may be behind them.
    EXPECT_EQ(delegate->clients.size(), 2u);
    EXPECT_EQ(delegate->connected, 2);

    // Two refreshes without the file must report the loss once. The second finds the monitor
    // already stopped.
    fs::remove(portsPath);
    monitor.refresh();
    monitor.refresh();
    EXPECT_EQ(delegate->lost, 1);
    EXPECT_FALSE(monitor.isRunning());

    writePortsFile(portsPath, ports());
    monitor.refresh();
    // After a loss the monitor isn't finished: a file that comes back gives the next client, the
    // third in this test.
    EXPECT_EQ(delegate->clients.size(), 3u);
}

TEST_F(FinderMonitorTest, IncompleteBrokenOrForeignPortsFilesMakeNoClient)
{
    // Each content breaks one rule: the notifications endpoint is missing, the host is another
    // machine, one socket lies outside the runtime folder although the other is fine, or the
    // values are numbers instead of strings. One bad endpoint is enough to refuse the pair.
    const nlohmann::json contents[] = {
        {{"api", fake->apiEndpoint()}},
        {{"api", "tcp://192.168.1.20:4000"}, {"notifications", "tcp://192.168.1.20:4001"}},
        {{"api", "ipc:///tmp/elsewhere/api"}, {"notifications", fake->notifyEndpoint()}},
        {{"api", 5}, {"notifications", 6}},
    };
    for (const auto& content : contents) {
        writePortsFile(portsPath, content);
        monitor.refresh();
        // The second refresh makes sure that a refused file isn't accepted when it is looked at
        // again unchanged.
        monitor.refresh();
        EXPECT_TRUE(delegate->clients.empty()) << content.dump();
    }
    // Written directly because the helper takes a JSON value and so can't produce broken text.
    std::ofstream(portsPath) << "{not json";
    // An hour ahead is later than the few seconds the helper adds, so this write surely counts as
    // a change.
    fs::last_write_time(portsPath, fs::file_time_type::clock::now() + std::chrono::hours(1));
    monitor.refresh();
    EXPECT_TRUE(delegate->clients.empty());
    EXPECT_FALSE(monitor.configurationFile().wasModified());  // read once, not again until it changes
}

// Runs the whole service against the server, with its events recorded by the delegate and its log
// lines by a backend. A test sets the replies it needs before connect(), because the loads start
// there.
class FinderServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = FakeApplicationIPC::start(folder.path());
        ASSERT_TRUE(fake);
        service->setDelegate(delegate);
        DKLogger::sharedInstance()->addBackend(log);
        // At this level the service's debug lines are logged too, which the tests that search the
        // log rely on.
        DKLogger::setGlobalLogLevel(600);
        // The application answers its level at every connection (a reply without one turns logging off).
        fake->setReply("uiaction_load_loglevel", nlohmann::json{{"level", 600}});
    }
    std::string logText() const
    {
        // Flushes first, so that a line logged just before this call is already in the text.
        DKLogger::sharedInstance()->flush();
        return log->text();
    }
    // The logger is shared by the whole process; removing it keeps this test's backend and level
    // out of the next one.
    void TearDown() override { DKLogger::removeSharedInstance(); }
    void connect()
    {
        // The ports file has to be there before the service connects, since that is where it finds
        // the endpoints.
        writePortsFile(portsPath, {{"api", fake->apiEndpoint()}, {"notifications", fake->notifyEndpoint()}});
        service->connect();
        ASSERT_TRUE(service->hasClient());
    }
    // Publishes until the delegate saw it (a subscriber that just connected may miss the first ones).
    bool publishUntilSeen(const std::string& name, const nlohmann::json& params, const std::string& event)
    {
        // Publishes again every 50 milliseconds for up to 10 seconds, so one event may be recorded
        // several times. Callers can check that it came, or what the first one held, but not how
        // often it came.
        return waitFor([&] {
            fake->publish(name, params);
            return !delegate->eventsNamed(event).empty();
        }, std::chrono::seconds(10), std::chrono::milliseconds(50));
    }

    // As in the monitor's fixture, the folder comes first because the ports path and then the
    // service are initialised from it.
    TemporaryFolder folder{"orvane-finder-service"};
    fs::path portsPath = folder.path() / "ipcPorts.json";
    std::unique_ptr<FakeApplicationIPC> fake;
    std::shared_ptr<DKFinderSyncService> service =
        DKFinderSyncService::create(DKDataConnectorIPCConfigurationFile(portsPath, folder.path()));
    std::shared_ptr<RecordingServiceDelegate> delegate = std::make_shared<RecordingServiceDelegate>();
    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();
};

// connect() is left out on purpose. A call without a client is dropped silently: neither the
// success nor the failure callback runs, so a caller can't count on hearing back.
TEST_F(FinderServiceTest, WithoutClientNothingIsSentAndCallersAreNotCalled)
{
    // Atomic because a callback, if one came, could run on another thread than the test's.
    std::atomic<int> callbacks = 0;
    service->didClickCopyLinkActionForPath("/Shared/a.txt", false, "drive-1");
    service->loadIntegrationActionsForSelectedItems(nullptr, "drive-1", [&](const nlohmann::json&) { ++callbacks; },
                                                    [&](const Error&) { ++callbacks; });
    EXPECT_FALSE(service->hasClient());
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(FinderServiceTest, ConnectionLoadsTheDrivesAndActionsReachTheApplication)
{
    // The replies are set before connect(), which starts the loads that ask for them.
    nlohmann::json drives = {{"drive-1", {{"mountPoint", "/home/u/Orvane/Work"}}}};
    fake->setReply("drives_mounted", drives);
    nlohmann::json configurations = {{"demo@127", {{"redEnabled", true}}}};
    fake->setReply("cloud_configurations_load_configurations", configurations);
    fake->setReply("connection_status", nlohmann::json{{"status", true}, {"offlineDriveIds", {"drive-2"}}});
    connect();
    // The drives are the last of the connection's loads, so once they have arrived the events
    // checked below must be there without further waiting.
    ASSERT_TRUE(waitFor([&] { return !delegate->eventsNamed("drives").empty(); }));
    EXPECT_EQ(delegate->eventsNamed("drives")[0], drives);
    // The loads before the drives: their replies came first.
    ASSERT_EQ(delegate->eventsNamed("cloudConfiguration").size(), 1u);
    EXPECT_EQ(delegate->eventsNamed("cloudConfiguration")[0], configurations);
    ASSERT_EQ(delegate->eventsNamed("reachability").size(), 1u);
    // The reply's "status" arrives as the online flag, and its list of offline drives is passed on
    // unchanged.
    EXPECT_EQ(delegate->eventsNamed("reachability")[0], (nlohmann::json{{"online", true}, {"offlineDriveIds", {"drive-2"}}}));

    service->didClickCopyLinkActionForPath("/Shared/a.txt", false, "drive-1");
    service->didClickShareActionForPaths({"/Shared/a.txt", "/Shared/b"}, true, "drive-1");
    // The two entries differ in the collaboration flag, so each has to reach its own method, once.
    service->didClickIntegrationAction({{"collaboration", true}, {"id", "x"}}, "drive-1");
    service->didClickIntegrationAction({{"id", "y"}}, "drive-1");
    // The connection's five loads (cloud configurations, connection, language pack, log level, drives),
    // then the four actions.
    ASSERT_TRUE(fake->waitFor([](const auto& calls) { return calls.size() >= 9; }, std::chrono::seconds(10)));
    auto copy = fake->callsOf("uiaction_copy_link_action");
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0].params, (nlohmann::json{{"driveId", "drive-1"}, {"path", "/Shared/a.txt"}, {"type", false}}));
    // Counting exactly one call shows that an action isn't sent twice; the paths must keep their
    // order.
    auto share = fake->callsOf("uiaction_share_action");
    ASSERT_EQ(share.size(), 1u);
    EXPECT_EQ(share[0].params["paths"], (nlohmann::json{"/Shared/a.txt", "/Shared/b"}));
    EXPECT_EQ(fake->callsOf("uiaction_collaboration_action").size(), 1u);
    EXPECT_EQ(fake->callsOf("uiaction_integration_action").size(), 1u);
}

// The offline-folder calls of the file manager's menu and its loads reach the application as one call
// each, with every argument and the paths unchanged.
TEST_F(FinderServiceTest, OfflineCallsReachTheApplicationOnceEachWithEveryArgument)
{
    // The delegate here only records and asks for nothing itself, so the per-drive calls below
    // come from the test.
    connect();
    const std::vector<std::string> paths{"/Team/a", "/Team/b"};
    const nlohmann::json pathList = paths;
    // Pairs each service method with the call it must become. The method names are fixed by the
    // application: unsubscribing and excluding use a singular name although they send a list.
    // Empty arguments are sent as "" and not left out, as the rows with an empty drive id or cloud
    // path show.
    const std::vector<std::pair<std::function<void()>, FakeApplicationIPC::Call>> cases = {
        {[&] { service->loadSubscribedPathsForDriveID("d"); }, {"offline_loadSubscribedPaths", {{"driveId", "d"}}}},
        {[&] { service->subscribePaths(paths, "d"); }, {"offline_subscribePaths", {{"paths", pathList}, {"driveId", "d"}}}},
        {[&] { service->unsubscribePaths(paths, ""); }, {"offline_unsubscribePath", {{"paths", pathList}, {"driveId", ""}}}},
        {[&] { service->includePaths(paths, "d"); }, {"offline_includePaths", {{"paths", pathList}, {"driveId", "d"}}}},
        {[&] { service->excludePaths(paths, "d"); }, {"offline_excludePath", {{"paths", pathList}, {"driveId", "d"}}}},
        {[&] { service->connectFolder("/home/jo/x"); }, {"offline_connectFolder", {{"path", "/home/jo/x"}}}},
        {[&] { service->disconnectFolder("/home/jo/x", "", "d"); },
         {"offline_disconnectFolder", {{"localPath", "/home/jo/x"}, {"cloudPath", ""}, {"driveId", "d"}}}},
        {[&] { service->loadSyncPathStatusesForDriveID("d"); }, {"offline_loadAllSyncedPaths", {{"driveId", "d"}}}},
        {[&] { service->loadConnectedFoldersForDriveID("d"); }, {"offline_loadConnectedFolders", {{"driveId", "d"}}}},
        {[&] { service->loadVortiqSyncedFoldersForDriveID("d"); }, {"drives_load_vortiq_synced_folders", {{"driveId", "d"}}}},
    };
    for (const auto& [call, expected] : cases) {
        SCOPED_TRACE(expected.method);
        // Counted beforehand so that the check stays right even if the method has been called
        // earlier in this test.
        const auto before = fake->callsOf(expected.method).size();
        call();
        ASSERT_TRUE(fake->waitFor(
            [&](const std::vector<FakeApplicationIPC::Call>& calls) {
                // count_if returns a signed number; the cast lets it be compared with the unsigned
                // count taken before.
                return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& made) {
                           return made.method == expected.method;
                       })) > before;
            },
            std::chrono::seconds(10)));
        auto made = fake->callsOf(expected.method);
        // The wait ends with the first new call; this check then fails if a second one has arrived
        // as well.
        EXPECT_EQ(made.size(), before + 1);
        EXPECT_EQ(made.back().params, expected.params);
    }
}

TEST_F(FinderServiceTest, LoadingRepliesWithAnErrorEntryAreNotPassedOn)
{
    // The value of "error" is null on purpose: the key alone marks the reply as failed, whatever
    // it holds.
    fake->setReply("offline_loadSubscribedPaths", nlohmann::json{{"error", nullptr}, {"driveId", "drive-1"}});
    // This reply is good, and its event serves as the sign that the earlier call has been dealt
    // with.
    fake->setReply("offline_loadAllSyncedPaths", nlohmann::json{{"driveId", "drive-1"}, {"subscribedPaths", nlohmann::json::array()}});
    connect();
    service->loadSubscribedPathsForDriveID("drive-1");
    service->loadSyncPathStatusesForDriveID("drive-1");
    ASSERT_TRUE(waitFor([&] { return !delegate->eventsNamed("statuses").empty(); }));
    // The calls run one at a time in order, so the subscribed-paths reply was handled before.
    EXPECT_TRUE(delegate->eventsNamed("subscribed").empty());
    // The refused reply leaves a line in the log instead of an event.
    EXPECT_NE(logText().find("Error: Loading subscribed paths"), std::string::npos);
}

TEST_F(FinderServiceTest, EachDrivesApplianceSyncedFoldersLoadAfterItsOtherLoadsAndFollowTheirUpdates)
{
    const std::string mount = "/home/u/Orvane/Work";
    fake->setReply("drives_mounted", finderTestDrives("d1", "Work", mount, "/Shared"));
    fake->setReply("drives_load_vortiq_synced_folders", nlohmann::json{{"driveId", "d1"}, {"folders", {"/Shared/Team"}}});
    // The badge mirror is the delegate the module gives the service: it asks for the per-drive state.
    auto mirror = std::make_shared<DKFinderSyncMirror>(service);
    // The mirror replaces the recording delegate before connect(), so that it receives the drives
    // and asks for their state from the start.
    service->setDelegate(mirror);
    connect();
    // The synced folders are the last load, so their badge shows that the calls before it have
    // been made and the list below is complete.
    ASSERT_TRUE(waitFor([&] { return mirror->badgeForPath(mount + "/Team/a.txt") == "vortiqSyncedIconBadge"; }));
    std::vector<std::string> methods;
    for (const auto& call : fake->calls())
        methods.push_back(call.method);
    // The exact order is checked: five loads of the connection, then the observed paths and four
    // loads for the one drive. A new load has to be added here at its place.
    EXPECT_EQ(methods, (std::vector<std::string>{"cloud_configurations_load_configurations", "connection_status",
                                                 "uiaction_load_language_pack", "uiaction_load_loglevel", "drives_mounted",
                                                 "drives_observedPathsUpdated", "offline_loadSubscribedPaths",
                                                 "offline_loadAllSyncedPaths", "offline_loadConnectedFolders",
                                                 "drives_load_vortiq_synced_folders"}));
    EXPECT_EQ(fake->callsOf("drives_load_vortiq_synced_folders")[0].params, (nlohmann::json{{"driveId", "d1"}}));

    // Publishing the same update repeatedly does no harm: adding a held folder or removing a
    // missing one leaves the same state.
    ASSERT_TRUE(waitFor([&] {
        fake->publish("drives_vortiq_synced_folders_update",
                      {{"driveId", "d1"}, {"added", {"/Shared/Other"}}, {"removed", {"/Shared/Team"}}});
        return mirror->badgeForPath(mount + "/Other/b.txt") == "vortiqSyncedIconBadge";
    }, std::chrono::seconds(10), std::chrono::milliseconds(50)));
    // The same update removed this folder, so its items have lost the badge by the time the other
    // folder's items have theirs.
    EXPECT_EQ(mirror->badgeForPath(mount + "/Team/a.txt"), "");

    // A reply that carries an error changes nothing: the folders stay as they were.
    fake->setReply("drives_load_vortiq_synced_folders", nlohmann::json{{"driveId", "d1"}, {"error", "Unknown drive"}});
    // An unchanged mirror gives nothing to wait for, so the log line marks the moment when the
    // reply has been handled.
    service->loadVortiqSyncedFoldersForDriveID("d1");
    ASSERT_TRUE(waitFor([&] { return logText().find("Error: Loading vortiq synced paths") != std::string::npos; }));
    EXPECT_EQ(mirror->badgeForPath(mount + "/Other/b.txt"), "vortiqSyncedIconBadge");
}

TEST_F(FinderServiceTest, NotificationsReachTheirOperationsAndSecretsNeverTheLog)
{
    connect();
    // Waiting for this first event makes sure the subscription works before the other
    // notifications are tried.
    ASSERT_TRUE(publishUntilSeen("offline_syncPathStatusesUpdated", {{"driveId", "drive-1"}}, "statuses"));

    struct Case {
        const char* name;
        const char* event;
    } cases[] = {
        {"upload_skipped_files_removed", "skippedRemoved"},
        {"upload_skipped_files", "skipped"},
        {"offline_subscribedPathsUpdated", "subscribed"},
        {"drives_vortiq_synced_folders_update", "vortiqUpdate"},
    };
    for (const auto& c : cases) {
        // The notification's own name is sent as the drive id, so an event can be traced back to
        // the notification that caused it. The loop over the "skipped" events below depends on
        // this.
        EXPECT_TRUE(publishUntilSeen(c.name, {{"driveId", c.name}}, c.event)) << c.name;
    }
    // One notification becomes two events: "created" goes to the started uploads and "finished" to
    // the finished ones.
    ASSERT_TRUE(publishUntilSeen("upload_status", {{"created", {{{"path", "/a"}}}}, {"finished", nlohmann::json::array()}},
                                 "uploadStarted"));
    EXPECT_EQ(delegate->eventsNamed("uploadStarted")[0], (nlohmann::json{{{"path", "/a"}}}));
    // The empty "finished" list is passed on as well.
    EXPECT_FALSE(delegate->eventsNamed("uploadFinished").empty());
    // "upload_skipped_files_removed" must not be taken for "upload_skipped_files".
    for (const auto& params : delegate->eventsNamed("skipped"))
        EXPECT_EQ(params["driveId"], "upload_skipped_files");

    // Handed to the service directly, without the server, so no waiting is needed. The password
    // lies one level down, beside a harmless host name.
    service->didReceiveNotification("preferences_changed",
                                    {{"proxy", {{"host", "proxy.local"}, {"proxyPassword", "hunter2-secret"}}}});
    service->didReceiveNotification("drives_tokenChanged", {{"accessToken", "tok-abc123"}});
    auto text = logText();
    // The host name must be in the log; without it the missing secrets would only show that
    // nothing was logged.
    EXPECT_NE(text.find("proxy.local"), std::string::npos);
    EXPECT_EQ(text.find("hunter2-secret"), std::string::npos);
    EXPECT_EQ(text.find("tok-abc123"), std::string::npos);
}

TEST_F(FinderServiceTest, TheApplicationsLogLevelIsTakenAtConnectionAndOnChangeUnlessTheMarkerFileSaysAll)
{
    // The fixture starts at 600 and would also answer 600, so 500 can only have come from this
    // load.
    fake->setReply("uiaction_load_loglevel", nlohmann::json{{"level", 500}});
    connect();
    ASSERT_TRUE(waitFor([] { return DKLogger::globalLogLevel() == 500; })) << "the connection's load set no level";
    EXPECT_TRUE(fake->waitFor([](const auto& calls) {
        for (const auto& call : calls)
            if (call.method == "uiaction_load_loglevel")
                return true;
        return false;
    }, std::chrono::seconds(10)));

    // A null "logged" means that no line is looked for. With the marker file the level ends at 600
    // whether the application's value is valid, as 200 is, or refused, as 250 is.
    struct Case {
        nlohmann::json level;
        bool marker;
        int expected;
        const char* logged;
    } cases[] = {
        {200, false, 200, nullptr},  // its own debug line is below the new level
        {0, false, 0, nullptr},      // "Off"
        {600, false, 600, "Log level changed"},
        {250, false, 600, "Incorrect log level"},  // refused: the level stays
        {200, true, 600, "Logging all levels because of magic file."},
        {250, true, 600, "Logging all levels because of magic file."},
    };
    for (const auto& c : cases) {
        // The marker is a file named "log_all" beside the ports file. It is created or removed
        // before each case, so no case depends on the one before.
        SCOPED_TRACE(c.level.dump() + (c.marker ? " with the marker" : ""));
        if (c.marker)
            std::ofstream(folder.path() / "log_all") << "";
        else
            fs::remove(folder.path() / "log_all");
        // Counts instead of just searching, because the log text grows over the cases. The
        // marker's line is expected in the last two, and the earlier one would otherwise satisfy
        // the later.
        auto occurrences = [&](const char* text) {
            auto all = logText();
            size_t count = 0;
            for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
                ++count;
            return count;
        };
        size_t before = c.logged ? occurrences(c.logged) : 0;
        service->didReceiveNotification("loglevel_changed", {{"level", c.level}});
        // The level is read without waiting, so it must have been set by the time the notification
        // call returns.
        EXPECT_EQ(DKLogger::globalLogLevel(), c.expected);
        if (c.logged) {
            EXPECT_GT(occurrences(c.logged), before) << logText();
        }
        // Goes back to 600 so that the next case starts from a known level. After the case with
        // level 0 its line wouldn't be logged otherwise, and the refused level is shown to leave
        // 600 in place.
        DKLogger::setGlobalLogLevel(600);
    }
    fs::remove(folder.path() / "log_all");
}

TEST_F(FinderServiceTest, ANewPortsFileReconnectsToTheNewApplication)
{
    connect();
    // The old server has to be gone before the new one starts. Assigning the new one directly
    // would create it while the old one still held the same sockets.
    fake.reset();  // the application quits; a new one starts on the same folder's sockets
    fake = FakeApplicationIPC::start(folder.path());
    ASSERT_TRUE(fake);
    // Writing the file again gives it a newer date, which is what makes refresh() build a new
    // client.
    writePortsFile(portsPath, {{"api", fake->apiEndpoint()}, {"notifications", fake->notifyEndpoint()}});
    service->refresh();
    // Sent right after refresh() without a wait, so the new client must be ready for calls by
    // then.
    service->didClickSearchInFolderActionForPath("/Shared", "drive-1");
    // The new connection's own loads may arrive first, so the call is searched for by its name.
    // Wrong parameters keep the answer false until the time is up.
    EXPECT_TRUE(fake->waitFor([](const auto& calls) {
        for (const auto& call : calls)
            if (call.method == "uiaction_search_in_folder_action")
                return call.params == nlohmann::json{{"driveId", "drive-1"}, {"path", "/Shared"}};
        return false;
    }, std::chrono::seconds(10)));
}
