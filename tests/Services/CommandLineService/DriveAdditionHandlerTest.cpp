// The drive-addition calls of the command-line service inside a real IPC server, called by a real ZeroMQ
// client: label refusals, the sign-in's outcome published as "cli_drive_addition_status" with the
// caller's identifier, and pending drives with each of their refusals.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "Common/Constants/OVCliCommand.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Services/CommandLineService/DKCommandLineServiceFactory.h"
#include "tests/Common/IPC/support/TemporaryFolder.h"
#include "tests/Services/CommandLineService/support/SyncIPCClient.h"

using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {

// The drives side as the addition handler sees it: a sign-in whose outcome the test chooses, and a list of
// pending drives that addPendingDrive fills.
class FakeAddingDrives : public CommandLineDriveOperations {
public:
    struct Login {
        std::string label, username, domain, password;
        std::optional<std::string> cloudStartPath;
    };
    // How the sign-in answers: with this result or error, at once (inside the call, as when another
    // login runs) or later from another thread.
    struct Outcome {
        json result = json::object();
        std::optional<Error> error;
        bool insideTheCall = false;
    };

    Expected<std::vector<Drive>> drives() override { return std::vector<Drive>{}; }
    std::vector<CommandLinePendingDrive> pendingDrives() override
    {
        std::lock_guard lock(mutex);
        return pending;
    }
    std::optional<Drive> driveForLabel(const std::string&) override { return std::nullopt; }
    std::optional<CommandLinePendingDrive> pendingDriveForLabel(const std::string&) override { return std::nullopt; }
    void connect(const Drive&, Completion) override {}
    void disconnect(const Drive&, bool, Completion) override {}
    void remove(const Drive&, Completion) override {}
    void removePendingDrive(const CommandLinePendingDrive&, Completion) override {}

    void startCommandLineLoginSession(const std::string& driveLabel, const std::string& username, const std::string& domain,
                                      const std::string& password, const std::optional<std::string>& cloudStartPath,
                                      LoginResponder responder) override
    {
        Outcome answer;
        {
            std::lock_guard lock(mutex);
            logins.push_back({driveLabel, username, domain, password, cloudStartPath});
            answer = outcome;
        }
        if (answer.insideTheCall) {
            responder(answer.result, answer.error);
            return;
        }
        std::lock_guard lock(mutex);
        answering.emplace_back([responder = std::move(responder), answer] { responder(answer.result, answer.error); });
    }
    bool addPendingDrive(const DKCommandLineDriveConfiguration& configuration, const std::string& label) override
    {
        std::lock_guard lock(mutex);
        configurations.push_back(configuration);
        if (!acceptPending)
            return false;
        if (listAdded)
            pending.push_back({"pending-" + std::to_string(pending.size() + 1), label, "Pending...", "Pending..."});
        return true;
    }
    void startPendingDriveLoginSession(const std::string& pendingDriveId) override
    {
        std::lock_guard lock(mutex);
        openedSessions.push_back(pendingDriveId);
    }

    ~FakeAddingDrives() override
    {
        // The last holder may be a later answer's responder, let go on its own thread as it ends: that
        // thread cannot join itself.
        for (auto& thread : answering)
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
    }

    std::mutex mutex;
    std::vector<std::thread> answering;  // the later answers, joined at the end
    Outcome outcome;
    bool acceptPending = true;
    bool listAdded = true;  // false: the drives service accepts the drive but it cannot be found afterwards
    std::vector<Login> logins;
    std::vector<DKCommandLineDriveConfiguration> configurations;
    std::vector<CommandLinePendingDrive> pending;
    std::vector<std::string> openedSessions;
};

class DriveAdditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::server));
        dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(server);
        DKCommandLineServiceCollaborators collaborators;
        collaborators.connectionMonitor = ConnectionMonitor::create();
        collaborators.drives = drives;
        service = DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(dispatcher, collaborators);
        ASSERT_TRUE(service->start());
        ASSERT_TRUE(server->startServer());
        client = SyncIPCClient::connect(api, notify);
        ASSERT_TRUE(client);
        // The subscriber joins in the background: publish probes until one arrives.
        bool joined = false;
        for (int attempt = 0; attempt < 200 && !joined; ++attempt) {
            server->publishNotification(DKIPCTransportGenericNotification("probe", {{"n", attempt}}));
            joined = client->waitForNotification("probe", [](const json&) { return true; }, 50ms).has_value();
        }
        ASSERT_TRUE(joined);
    }

    json reply(const std::string& method, const json& params)
    {
        auto answer = client->call(method, params);
        EXPECT_TRUE(answer) << method << " got no answer";
        return answer ? answer->document : json();
    }

    std::optional<json> additionStatus(const std::string& identifier)
    {
        return client->waitForNotification(OVCliCommand::driveAdditionStatus, [identifier](const json& params) {
            return params.value("commandIdentifier", "?") == identifier;
        });
    }

    TemporaryFolder folder;
    std::string api = "ipc://" + (folder.path() / "api").string();
    std::string notify = "ipc://" + (folder.path() / "notify").string();
    std::shared_ptr<FakeAddingDrives> drives = std::make_shared<FakeAddingDrives>();
    std::shared_ptr<OrvaneDriveServer> server;
    std::shared_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
    std::shared_ptr<DKCommandLineService> service;
    std::shared_ptr<SyncIPCClient> client;
};

Error loginError(const std::string& message, const std::string& localized = "")
{
    json userInfo = json::object();
    if (!localized.empty())
        userInfo[Error::kLocalizedDescriptionKey] = localized;
    return Error{"test.login", 1, message, userInfo};
}

const std::string kLongLabel(251, 'a');  // one byte over the limit

}  // namespace

TEST_F(DriveAdditionTest, LabelsThatCannotNameADriveAreRefusedBeforeAnySignIn)
{
    struct Case {
        const char* method;
        json params;
        const char* error;
    };
    const Case cases[] = {
        {OVCliCommand::addDrive, {{"driveName", kLongLabel}, {"username", "jo"}}, "Drive name is too long"},
        // 84 three-byte letters: 252 bytes, too long although only 84 characters.
        {OVCliCommand::addDrive, {{"driveName", [] { std::string s; for (int i = 0; i < 84; ++i) s += "\xe6\x97\xa5"; return s; }()}},
         "Drive name is too long"},
        {OVCliCommand::addDrive, {{"driveName", "Work:2"}}, "Drive name has invalid characters"},
        {OVCliCommand::addDrive, {{"driveName", " Work"}}, "Drive name has invalid characters"},
        {OVCliCommand::addDrive, {{"username", "jo"}}, "Drive name has invalid characters"},
        {OVCliCommand::addPendingDrive, {{"driveName", kLongLabel}}, "Drive name is too long"},
        {OVCliCommand::addPendingDrive, {{"driveName", "a/b"}}, "Drive name has invalid characters"},
        {OVCliCommand::addPendingDrive, json::object(), "Drive name has invalid characters"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(reply(testCase.method, testCase.params), (json{{"error", testCase.error}})) << testCase.params;
    EXPECT_TRUE(drives->logins.empty());
    EXPECT_TRUE(drives->configurations.empty());
    EXPECT_EQ(client->notificationCount(OVCliCommand::driveAdditionStatus), 0u);
}

TEST_F(DriveAdditionTest, SignInOutcomeIsPublishedWithTheCallersIdentifier)
{
    struct Case {
        std::string name;
        FakeAddingDrives::Outcome outcome;
        std::string identifier;  // empty: the call carries none
        json expectedStatus;     // without "commandIdentifier"
    };
    const std::vector<Case> cases = {
        {"added", {.result = {{"driveId", "D-1"}, {"mountPoint", "/home/u/Orvane/Work"}}}, "id-1",
         {{"payload", {{"driveId", "D-1"}, {"mountPoint", "/home/u/Orvane/Work"}}}}},
        {"wrong password", {.error = loginError("Please check your credentials, then try again")}, "id-2",
         {{"error", "Please check your credentials, then try again"}}},
        {"only a localized text", {.error = loginError("", "Please verify your domain address, then try again")}, "id-3",
         {{"error", "Please verify your domain address, then try again"}}},
        {"no text at all", {.error = loginError("")}, "id-4", {{"error", ""}}},
        // Another login runs: the answer comes inside the start call, before the reply.
        {"session running",
         {.error = loginError("Login session is already running. Please close other sessions before continuing."),
          .insideTheCall = true},
         "id-5", {{"error", "Login session is already running. Please close other sessions before continuing."}}},
        {"no identifier", {.result = {{"driveId", "D-6"}, {"mountPoint", "/m"}}}, "",
         {{"payload", {{"driveId", "D-6"}, {"mountPoint", "/m"}}}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        drives->outcome = testCase.outcome;
        json params{{"driveName", "Work"}, {"username", "jo"}, {"domainUrl", "acme.example"}, {"password", "pw-1"}};
        if (!testCase.identifier.empty())
            params["commandIdentifier"] = testCase.identifier;
        EXPECT_EQ(reply(OVCliCommand::addDrive, params), (json{{"status", "Attempting to add a drive"}}));
        auto status = additionStatus(testCase.identifier);
        ASSERT_TRUE(status);
        json expected = testCase.expectedStatus;
        expected["commandIdentifier"] = testCase.identifier;
        EXPECT_EQ(*status, expected);
    }
    // Exactly one status per call.
    EXPECT_EQ(client->notificationCount(OVCliCommand::driveAdditionStatus), cases.size());
}

TEST_F(DriveAdditionTest, SignInReceivesTheValuesAsGiven)
{
    EXPECT_EQ(reply(OVCliCommand::addDrive, {{"driveName", "Team Files"},
                                             {"username", "jo@acme.example"},
                                             {"domainUrl", "acme"},
                                             {"password", "p w\"1"},
                                             {"cloudStartPath", "/Projects/"},
                                             {"commandIdentifier", "v1"}}),
              (json{{"status", "Attempting to add a drive"}}));
    EXPECT_EQ(reply(OVCliCommand::addDrive, {{"driveName", "Other"}, {"commandIdentifier", "v2"}}),
              (json{{"status", "Attempting to add a drive"}}));
    ASSERT_TRUE(additionStatus("v2"));
    ASSERT_EQ(drives->logins.size(), 2u);
    const auto& first = drives->logins[0];
    EXPECT_EQ(first.label, "Team Files");
    EXPECT_EQ(first.username, "jo@acme.example");
    EXPECT_EQ(first.domain, "acme");
    EXPECT_EQ(first.password, "p w\"1");
    EXPECT_EQ(first.cloudStartPath, "/Projects/");
    // Missing values reach the sign-in empty, which names what is missing.
    const auto& second = drives->logins[1];
    EXPECT_EQ(second.username, "");
    EXPECT_EQ(second.domain, "");
    EXPECT_EQ(second.password, "");
    EXPECT_FALSE(second.cloudStartPath);
}

TEST_F(DriveAdditionTest, PendingDriveIsStoredAndAnsweredWithoutNotification)
{
    struct Case {
        std::string name;
        json params;
        bool accept = true;
        bool listAdded = true;
        json expected;
        bool sessionOpened = false;
    };
    const std::vector<Case> cases = {
        {"forced SSO without a domain", {{"driveName", "Free"}, {"forceSSO", true}}, true, true,
         {{"error", "Domain url is required in case of forced SSO authentication"}}},
        {"label used", {{"driveName", "Taken"}}, false, true, {{"error", "Drive label is already used."}}},
        {"not found afterwards", {{"driveName", "Lost"}}, true, false, {{"error", "Unable to add drive."}}},
        {"added", {{"driveName", "Team"}, {"username", "ann"}, {"domainUrl", "acme.example"}, {"cloudStartPath", "/T"}},
         true, true, {{"status", "Drive added successfully. Finish configuration using UI."}}},
        {"added with its session", {{"driveName", "Sso"}, {"domainUrl", "acme.example"}, {"forceSSO", true}, {"openSession", true}},
         true, true, {{"status", "Drive added successfully. Finish configuration using UI."}}, true},
        // Flags are JSON booleans: a text does not turn one on.
        {"flag as text", {{"driveName", "Text"}, {"forceSSO", "true"}, {"openSession", "true"}}, true, true,
         {{"status", "Drive added successfully. Finish configuration using UI."}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        drives->acceptPending = testCase.accept;
        drives->listAdded = testCase.listAdded;
        auto sessionsBefore = drives->openedSessions.size();
        EXPECT_EQ(reply(OVCliCommand::addPendingDrive, testCase.params), testCase.expected);
        EXPECT_EQ(drives->openedSessions.size() - sessionsBefore, testCase.sessionOpened ? 1u : 0u);
    }
    // The forced-SSO refusal never reached the drives service.
    ASSERT_EQ(drives->configurations.size(), cases.size() - 1);
    const auto& team = drives->configurations[2];
    EXPECT_EQ(team.driveLabel, "Team");
    EXPECT_EQ(team.username, "ann");
    EXPECT_EQ(team.domainUrl, "acme.example");
    EXPECT_EQ(team.cloudStartPath, "/T");
    EXPECT_FALSE(team.isAuthTypeSSO());
    EXPECT_TRUE(drives->configurations[3].isAuthTypeSSO());
    EXPECT_FALSE(drives->configurations[4].isAuthTypeSSO());
    // The session opened is the new pending drive's.
    ASSERT_EQ(drives->openedSessions.size(), 1u);
    EXPECT_EQ(drives->openedSessions[0], drives->pending[1].driveId);
    EXPECT_EQ(drives->pending[1].driveName, "Sso");
    EXPECT_EQ(client->notificationCount(OVCliCommand::driveAdditionStatus), 0u);
}

TEST(DriveAdditionWithoutDrives, EveryCallAnswersThatDrivesAreNotAvailable)
{
    DKCommandLineServiceCollaborators collaborators;  // nothing wired
    auto service = DKCommandLineServiceFactory::commandLineServiceWithServerCallbacksDispatcher(nullptr, collaborators);
    for (const char* method : {OVCliCommand::addDrive, OVCliCommand::addPendingDrive}) {
        std::optional<Error> error;
        EXPECT_EQ(service->didReceiveCall(method, {{"driveName", "Work"}}, error), (json{{"error", "Drives are not available"}}))
            << method;
        EXPECT_FALSE(error);
    }
}
