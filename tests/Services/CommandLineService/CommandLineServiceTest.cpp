// The command-line service inside a real IPC server, called by a real ZeroMQ client: drive handlers with
// their status notifications, the offline and connected-folder handlers with pending commands that
// survive a restart of the service and run once, the stand-ins for collaborators not wired, and the two
// small queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "Common/Constants/OVCliCommand.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/CommandLineService/DKCommandLineServiceFactory.h"
#include "tests/Common/IPC/support/TemporaryFolder.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Drive makeDrive(const std::string& name, const std::string& id, bool mounted)
{
    auto drive = Drive::make(name, id, "/mnt/" + name, "", "user", "https://" + name + ".example", "", "device", "", 1);
    drive->mountStatus = mounted;
    return *drive;
}

class FakeDrives : public CommandLineDriveOperations {
public:
    Expected<std::vector<Drive>> drives() override { return configured; }
    std::vector<CommandLinePendingDrive> pendingDrives() override { return pending; }
    std::optional<Drive> driveForLabel(const std::string& label) override
    {
        for (const auto& drive : configured) {
            if (lowercased(drive.driveName) == lowercased(label))
                return drive;
        }
        return std::nullopt;
    }
    std::optional<CommandLinePendingDrive> pendingDriveForLabel(const std::string& label) override
    {
        for (const auto& drive : pending) {
            if (lowercased(drive.driveName) == lowercased(label))
                return drive;
        }
        return std::nullopt;
    }
    void connect(const Drive& drive, Completion completion) override { finish("connect " + drive.driveID(), completion); }
    void disconnect(const Drive& drive, bool, Completion completion) override
    {
        finish("disconnect " + drive.driveID(), completion);
    }
    void remove(const Drive& drive, Completion completion) override { finish("remove " + drive.driveID(), completion); }
    void removePendingDrive(const CommandLinePendingDrive& drive, Completion completion) override
    {
        finish("remove-pending " + drive.driveId, completion);
    }

    std::vector<Drive> configured;
    std::vector<CommandLinePendingDrive> pending;
    std::optional<Error> outcome;  // what every long operation completes with
    std::vector<std::string> operations;

private:
    void finish(std::string operation, const Completion& completion)
    {
        operations.push_back(std::move(operation));
        completion(outcome);
    }
};

class FakeOffline : public CommandLineOfflineOperations {
public:
    Status perform(CommandLineFolderOperation operation, const Drive& drive, const std::string& path,
                   const std::string& cloudPath) override
    {
        std::lock_guard lock(mutex);
        performed.push_back({operation, drive.driveID(), path, cloudPath});
        if (refusal)
            return makeUnexpected(*refusal);
        return {};
    }
    struct Call {
        CommandLineFolderOperation operation;
        std::string driveId, path, cloudPath;
        bool operator==(const Call&) const = default;
    };
    // Stands for the request event of one pending command; it carries what the command was resolved from.
    struct RequestEvent : OVEvent {
        explicit RequestEvent(Call call) : call(std::move(call)) {}
        const Call call;
    };

    Expected<std::shared_ptr<const OVEvent>> requestEventForPendingCommand(CommandLineFolderOperation operation,
                                                                           const Drive& drive, const std::string& path,
                                                                           const std::string& cloudPath) override
    {
        if (path == kUnresolvable)
            return makeUnexpected(Error::make("test", 1, "gone"));
        return std::make_shared<const RequestEvent>(Call{operation, drive.driveID(), path, cloudPath});
    }

    static constexpr const char* kUnresolvable = "/Gone";
    std::mutex mutex;
    std::vector<Call> performed;
    std::optional<Error> refusal;
};

// The request events fired on the bus, in their order (delivered on one serial queue).
class FiredRequests : public OVEventListener {
public:
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        std::lock_guard lock(m_mutex);
        if (auto request = std::dynamic_pointer_cast<const FakeOffline::RequestEvent>(event))
            m_calls.push_back(request->call);
        else
            ++m_markers;
    }
    std::vector<FakeOffline::Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int markers() const
    {
        std::lock_guard lock(m_mutex);
        return m_markers;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<FakeOffline::Call> m_calls;
    int m_markers = 0;
};

// Fired after the commands: once it arrived, everything fired before it has too.
struct Marker : OVEvent {};

class CommandLineServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drives->configured = {makeDrive("Work", "drive-work", true), makeDrive("archive", "drive-archive", false)};
        drives->pending = {{"drive-pending", "Later", "Pending...", "Pending..."}};
        monitor->setConnectionState(ConnectionState::connected, "drive-work");
        startService();
        client = SyncIPCClient::connect(api, notify);
        ASSERT_TRUE(client);
        // The subscriber joins in the background: publish probes until one arrives.
        bool joined = false;
        for (int attempt = 0; attempt < 200 && !joined; ++attempt) {
            server->publishNotification(DKIPCTransportGenericNotification("probe", {{"n", attempt}}));
            joined = client->waitForNotification("probe", [](const nlohmann::json&) { return true; }, 50ms).has_value();
        }
        ASSERT_TRUE(joined);
    }

    void startService()
    {
        server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::server));
        dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
        service = makeService(dispatcher);
        ASSERT_TRUE(server->startServer());
    }

    std::shared_ptr<DKCommandLineService> makeService(const std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher>& calls,
                                                      bool withEventBus = true)
    {
        DKCommandLineServiceCollaborators collaborators;
        collaborators.connectionMonitor = monitor;
        collaborators.drives = drives;
        collaborators.offline = offline;
        collaborators.currentVersion = [] { return std::string("1.2.3_45"); };
        collaborators.pendingCommandsFile = folder.path() / "Private" / "Storage" / "PendingConnectedFolders.plist";
        collaborators.listenersDispatcher = withEventBus ? events : nullptr;
        auto made = DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(calls, collaborators);
        EXPECT_TRUE(made->start());
        return made;
    }

    nlohmann::json reply(const std::string& method, const nlohmann::json& params = nlohmann::json::object())
    {
        auto answer = client->call(method, params);
        EXPECT_TRUE(answer) << method << " got no answer";
        return answer ? answer->document : nlohmann::json();
    }

    TemporaryFolder folder;
    std::string api = "ipc://" + (folder.path() / "api").string();
    std::string notify = "ipc://" + (folder.path() / "notify").string();
    std::shared_ptr<FakeDrives> drives = std::make_shared<FakeDrives>();
    std::shared_ptr<FakeOffline> offline = std::make_shared<FakeOffline>();
    std::shared_ptr<OVListenersDispatcher> events = OVListenersDispatcher::create();
    std::shared_ptr<FiredRequests> fired = std::make_shared<FiredRequests>();
    DispatchQueuePtr firedQueue = DispatchQueue::createSerial("test.fired-requests");  // the bus holds it weakly
    std::shared_ptr<ConnectionMonitor> monitor = ConnectionMonitor::create();
    std::shared_ptr<OrvaneDriveServer> server;
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
    std::shared_ptr<DKCommandLineService> service;
    std::shared_ptr<SyncIPCClient> client;
};

auto withIdentifier(const std::string& identifier)
{
    return [identifier](const nlohmann::json& params) { return params.value("commandIdentifier", "?") == identifier; };
}

}  // namespace

TEST_F(CommandLineServiceTest, ListsDrivesAndPendingDrivesSortedByName)
{
    auto listed = reply(OVCliCommand::listDrives);
    ASSERT_TRUE(listed.contains("payload")) << listed;
    const auto& payload = listed["payload"];
    ASSERT_EQ(payload.size(), 3u);
    // Plain, case-sensitive order: upper-case names first.
    EXPECT_EQ(payload[0]["driveName"], "Later");
    EXPECT_EQ(payload[0]["status"], "Disconnected");
    EXPECT_FALSE(payload[0].contains("host"));
    EXPECT_EQ(payload[1]["driveName"], "Work");
    EXPECT_EQ(payload[1]["status"], "Connected");
    EXPECT_EQ(payload[1]["driveId"], "drive-work");
    EXPECT_EQ(payload[2]["driveName"], "archive");
    EXPECT_EQ(payload[2]["status"], "Disconnected");

    drives->configured.clear();
    drives->pending.clear();
    EXPECT_EQ(reply(OVCliCommand::listDrives), (nlohmann::json{{"payload", nlohmann::json::array()}}));
}

TEST_F(CommandLineServiceTest, ConnectionAndRemovalAnswerAtOnceAndPublishTheirOutcome)
{
    // Refusals: nothing is started and nothing is published.
    EXPECT_EQ(reply(OVCliCommand::connectDrive, {{"driveName", "WORK"}, {"commandIdentifier", "c0"}}),
              (nlohmann::json{{"error", "Drive already connected"}}));
    EXPECT_EQ(reply(OVCliCommand::disconnectDrive, {{"driveName", "archive"}}),
              (nlohmann::json{{"error", "Drive already disconnected"}}));
    EXPECT_EQ(reply(OVCliCommand::connectDrive, {{"driveName", "later"}}),
              (nlohmann::json{{"error", "Drive requires further configuration before it can be operated on."}}));
    EXPECT_EQ(reply(OVCliCommand::removeDrive, {{"driveName", "nothing"}}),
              (nlohmann::json{{"error", "Unable to find drive for given drive label."}}));
    EXPECT_TRUE(drives->operations.empty());

    // A label in another case finds the drive; the outcome carries the caller's identifier.
    EXPECT_EQ(reply(OVCliCommand::connectDrive, {{"driveName", "ARCHIVE"}, {"commandIdentifier", "c1"}}),
              (nlohmann::json{{"status", "Connecting drive"}}));
    auto connected = client->waitForNotification(OVCliCommand::driveConnectionStatus, withIdentifier("c1"));
    ASSERT_TRUE(connected);
    EXPECT_EQ((*connected)["status"], "Drive connected successfully");

    // A failure without a message gets the default text; a call without an identifier publishes "".
    drives->outcome = Error{"test", 1, "", nlohmann::json::object()};
    EXPECT_EQ(reply(OVCliCommand::disconnectDrive, {{"driveName", "work"}}),
              (nlohmann::json{{"status", "Disconnecting drive"}}));
    auto disconnected = client->waitForNotification(OVCliCommand::driveDisconnectionStatus, withIdentifier(""));
    ASSERT_TRUE(disconnected);
    EXPECT_EQ((*disconnected)["error"], "Unable to disconnect drive");

    drives->outcome = Error{"test", 2, "server said no", nlohmann::json::object()};
    EXPECT_EQ(reply(OVCliCommand::removeDrive, {{"driveName", "later"}, {"commandIdentifier", "r1"}}),
              (nlohmann::json{{"status", "Removing drive"}}));
    auto removed = client->waitForNotification(OVCliCommand::driveRemovalStatus, withIdentifier("r1"));
    ASSERT_TRUE(removed);
    EXPECT_EQ((*removed)["error"], "server said no");
    EXPECT_EQ(drives->operations,
              (std::vector<std::string>{"connect drive-archive", "disconnect drive-work", "remove-pending drive-pending"}));
}

TEST_F(CommandLineServiceTest, OfflineChangesRunNowOrAreQueuedAndACallThatCannotRunFails)
{
    struct Case {
        const char* method;
        nlohmann::json params;
        nlohmann::json expected;
    };
    const Case cases[] = {
        {OVCliCommand::subscribePath, {{"driveName", "work"}, {"path", "/Docs"}},
         {{"status", "Successfully subscribed to path"}}},
        {OVCliCommand::subscribePath, {{"driveName", "archive"}, {"path", "/A"}},
         {{"status", "Command queued to run when drive is connected"}}},
        {OVCliCommand::excludePath, {{"driveName", "later"}, {"path", "/B"}},
         {{"status", "Command queued to run when user signs in"}}},
        {OVCliCommand::addConnectedFolder, {{"driveName", "archive"}, {"localPath", "/home/u/x"}, {"cloudPath", "/X"}},
         {{"status", "Command queued to run when drive is connected"}}},
        // Without its path a command could never run: it is refused, not queued.
        {OVCliCommand::unsubscribePath, {{"driveName", "archive"}},
         {{"error", "Parameter \"path\" is missing"}}},
        {OVCliCommand::addConnectedFolder, {{"driveName", "archive"}, {"localPath", "/home/u/y"}},
         {{"error", "Parameter \"cloudPath\" is missing"}}},
        {OVCliCommand::subscribePath, {{"driveName", "nope"}, {"path", "/C"}}, {{"error", "No such drive exists"}}},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(reply(testCase.method, testCase.params), testCase.expected) << testCase.method << testCase.params;

    ASSERT_EQ(offline->performed.size(), 1u);
    EXPECT_EQ(offline->performed[0], (FakeOffline::Call{CommandLineFolderOperation::subscribe, "drive-work", "/Docs", ""}));
    EXPECT_EQ(service->pendingSyncFoldersCommands().at("drive-archive").size(), 1u);
    EXPECT_EQ(service->pendingSyncFoldersCommands().at("drive-pending").size(), 1u);
    EXPECT_EQ(service->pendingConnectedFoldersCommands().at("drive-archive").size(), 1u);

    // A refused change answers with the refusal's text; offline with the drive mounted queues it.
    offline->refusal = Error::make("test", 3, "No subscription for the given path exists",
                                   {{Error::kLocalizedDescriptionKey, "No subscription for the given path exists"}});
    EXPECT_EQ(reply(OVCliCommand::unsubscribePath, {{"driveName", "work"}, {"path", "/Nope"}}),
              (nlohmann::json{{"error", "No subscription for the given path exists"}}));
    monitor->setInterfaceAvailabilityWithState(false);
    EXPECT_EQ(reply(OVCliCommand::includePath, {{"driveName", "work"}, {"path", "/Later"}}),
              (nlohmann::json{{"status", "Command queued to run when user goes online"}}));
}

TEST_F(CommandLineServiceTest, PendingCommandsSurviveARestartAndAreFiredOnceConnectedFoldersFirst)
{
    ASSERT_TRUE(service->scheduleSyncingFolder("/S1", "drive-archive"));
    ASSERT_TRUE(service->scheduleAddingConnectedFolder("/home/u/a", "/A", "drive-archive"));
    ASSERT_TRUE(service->scheduleIncludingPath(FakeOffline::kUnresolvable, "drive-archive"));
    ASSERT_TRUE(service->scheduleUnsyncingAllFolders("drive-archive"));
    ASSERT_TRUE(service->scheduleExcludingPath("/E", "drive-other"));
    EXPECT_FALSE(service->scheduleIncludingPath("", "drive-archive"));
    events->addListener(fired, OVEventType::of<OVEvent>(), firedQueue);
    auto archive = makeDrive("archive", "drive-archive", true);
    monitor->setConnectionState(ConnectionState::connected, "drive-archive");

    // Without an event bus nothing could carry the commands out: they stay.
    auto withoutBus = makeService(nullptr, false);
    withoutBus->driveMounted(archive);
    EXPECT_EQ(withoutBus->pendingSyncFoldersCommands().at("drive-archive").size(), 3u);

    // A new service over the same file (the application restarted) finds the commands.
    auto restarted = makeService(nullptr);
    restarted->driveMounted(archive);
    restarted->driveMounted(archive);  // a second mount fires nothing again
    events->fireEvent(std::make_shared<Marker>());
    ASSERT_TRUE(waitFor([&] { return fired->markers() == 1; }));

    // The command whose path no longer resolves is dropped; the others arrive in order.
    using Op = CommandLineFolderOperation;
    EXPECT_EQ(fired->calls(), (std::vector<FakeOffline::Call>{{Op::connect, "drive-archive", "/home/u/a", "/A"},
                                                              {Op::subscribe, "drive-archive", "/S1", "/S1"},
                                                              {Op::unsubscribeAll, "drive-archive", "", ""}}));
    // Taken out of the file too: a third service finds only the other drive's command.
    auto third = makeService(nullptr);
    EXPECT_TRUE(third->pendingConnectedFoldersCommands().empty());
    EXPECT_EQ(third->pendingSyncFoldersCommands().size(), 1u);
    third->driveRemoved("drive-other");
    EXPECT_TRUE(makeService(nullptr)->pendingSyncFoldersCommands().empty());
}

TEST_F(CommandLineServiceTest, QueriesAndCollaboratorsNotWiredAnswerEveryCall)
{
    EXPECT_EQ(reply(OVCliCommand::showAppVersion), (nlohmann::json{{"version", "1.2.3_45"}}));
    EXPECT_EQ(reply(OVCliCommand::networkStatus), (nlohmann::json{{"status", "online"}}));

    const std::tuple<const char*, nlohmann::json, const char*> standIns[] = {
        {OVCliCommand::setProxy, {{"address", "proxy.lan"}, {"port", 3128}}, "Preferences are not available"},
        {OVCliCommand::listHosts, nlohmann::json::object(), "Hosts are not available"},
        {OVCliCommand::listSkippedFiles, nlohmann::json::object(), "Skipped files and uploads are not available"},
        {OVCliCommand::listConnectedFolders, nlohmann::json::object(), "Offline folders are not available"},
    };
    for (const auto& [method, params, text] : standIns)
        EXPECT_EQ(reply(method, params), (nlohmann::json{{"error", text}})) << method;

    // Every name of the tool's table gets an answer object (the status names are notifications).
    for (auto name : OVCliCommand::allNames) {
        std::string method(name);
        if (method.ends_with("_status") && method != OVCliCommand::networkStatus)
            continue;
        auto answer = client->call(method, {{"driveName", "nope"}});
        ASSERT_TRUE(answer) << method;
        EXPECT_TRUE(answer->document.contains("error") || answer->document.contains("status")
                    || answer->document.contains("payload") || answer->document.contains("version"))
            << method << " " << answer->document;
    }

    // A "cli" name no handler takes gets the empty reply, which the client reports as a failure.
    auto unknown = client->call("cli_no_such_command");
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->document.contains("status"));
}

TEST(CommandLineServiceWithoutDrives, DriveHandlersAnswerThatDrivesAreNotAvailable)
{
    DKCommandLineServiceCollaborators collaborators;  // nothing wired
    auto service = DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(nullptr, collaborators);
    ASSERT_TRUE(service->start());
    for (const char* method : {OVCliCommand::listDrives, OVCliCommand::connectDrive, OVCliCommand::removeDrive,
                               OVCliCommand::subscribePath, OVCliCommand::addConnectedFolder}) {
        std::optional<Error> error;
        EXPECT_EQ(service->didReceiveCall(method, {{"driveName", "x"}, {"path", "/p"}}, error),
                  (nlohmann::json{{"error", "Drives are not available"}}))
            << method;
    }
    std::optional<Error> error;
    EXPECT_EQ(service->didReceiveCall(OVCliCommand::networkStatus, nullptr, error),
              (nlohmann::json{{"status", "offline"}}));
}
