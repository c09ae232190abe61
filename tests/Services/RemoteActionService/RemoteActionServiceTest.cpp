// The remote actions against the fake cloud over TLS: the bounds a device-action reply must keep, the
// checks a wipe must pass, the recipes' requests, resume and retry, and the stored wipes in "Actions.dat".
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <future>

#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Services/RemoteActionService/Action/DKRemoteActionExecutor.h"
#include "Services/RemoteActionService/Action/DKRemoteActionFactory.h"
#include "Services/RemoteActionService/Action/DKRemoteActionStorage.h"
#include "Services/RemoteActionService/DKRemoteActionService.h"
#include "tests/Services/RemoteActionService/RemoteActionFixture.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace remoteactiontest;

namespace {

// A support-logs provider that only records that it was asked.
class SupportLogs final : public OVSupportLogsProviderProtocol {
public:
    void sendWithMessage(const std::string& message, const std::string& contact, Completion completion) override
    {
        sent = true;
        completion(std::nullopt);
    }
    std::atomic<bool> sent = false;
};

class RemoteActions : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        DKRemoteActionFactory::Collaborators parts;
        parts.drives = m_drives;
        parts.backends = m_backends;
        parts.syncEngine = m_engine;
        parts.driveOperations = m_operations;
        parts.supportLogsProviderBuilder = [this](std::shared_ptr<const Drive>) { return m_supportLogs; };
        m_factory = DKRemoteActionFactory::create(std::move(parts));
        makeService();
    }
    void makeService()
    {
        m_executor = DKRemoteActionExecutor::create(10ms);
        m_storage = DKRemoteActionStorage::storageWithStoragePath(m_folder / "Actions.dat", m_factory);
        DKRemoteActionService::Collaborators parts;
        parts.drives = m_drives;
        parts.storage = m_storage;
        parts.executor = m_executor;
        parts.backends = m_backends;
        parts.factory = m_factory;
        parts.pollingInterval = 1h;
        parts.timerQueue = DispatchQueue::createSerial("test.remote.timer");
        m_service = DKRemoteActionService::create(std::move(parts));
    }
    // Serves the entries, checks once and waits until the list request was answered and handled.
    void checkWith(const nlohmann::json& actions)
    {
        m_cloud->setRemoteActions("device-1", actions);
        m_cloud->clearRequests();
        m_service->checkRemoteActions();
        ASSERT_TRUE(waitFor([&] { return !m_cloud->requestsTo("/rest/public/1.0/devicetracking/device-1/action").empty(); }));
    }
    std::vector<nlohmann::json> storedEntries()
    {
        auto root = DKKeyedArchiving().unarchiveObjectWithFile(m_folder / "Actions.dat", KeyedArchiveClasses{});
        std::vector<nlohmann::json> entries;
        if (root && root->arrayValue())
            for (const auto& value : *root->arrayValue())
                entries.push_back(*value.toJson());
        return entries;
    }

    std::shared_ptr<SupportLogs> m_supportLogs = std::make_shared<SupportLogs>();
    std::shared_ptr<DKRemoteActionFactory> m_factory;
    std::shared_ptr<DKRemoteActionExecutor> m_executor;
    std::shared_ptr<DKRemoteActionStorage> m_storage;
    std::shared_ptr<DKRemoteActionService> m_service;
};

TEST_F(RemoteActions, MatchingWipeConfirmsStopsUnmountsRemovesAndEndsWithNothingStored)
{
    auto drive = addDrive("d1");
    checkWith(nlohmann::json::array({entry("a-1", "remotewipe")}));
    ASSERT_TRUE(waitFor([&] { return confirmations() == 2; }));
    auto wipes = m_cloud->requestsTo("/rest/public/1.0/devicetracking/device-1/action/remotewipe/a-1", "POST");
    ASSERT_EQ(wipes.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(wipes[0].body)["wipeStatus"], "ACK");
    EXPECT_EQ(nlohmann::json::parse(wipes[1].body)["wipeStatus"], "SUCCESS");
    EXPECT_EQ(m_engine->calls(), (std::vector<std::string>{"stop_sync d1", "remove_drive d1 wipe"}));
    EXPECT_EQ(m_operations->calls(), (std::vector<std::string>{"disconnect d1", "remove d1"}));
    ASSERT_TRUE(waitFor([&] { return m_storage->storedActions().empty(); }));
    EXPECT_TRUE(storedEntries().empty());
    struct stat info {};
    ASSERT_EQ(::stat((m_folder / "Actions.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next poll's copy of the same wipe does nothing more.
    addDrive("d2");
    checkWith(nlohmann::json::array({entry("a-1", "remotewipe")}));
    ASSERT_TRUE(waitFor([&] { return m_log->text().find("Action was already executed.") != std::string::npos; }));
    EXPECT_EQ(confirmations(), 0u);
}

TEST_F(RemoteActions, WipeRemovesTheOtherDrivesOfTheSameUserAndDomainWhoseTokenReads)
{
    auto drive = addDrive("d1");
    addDrive("d2");
    addDrive("d3");
    addDrive("other-user", 8);
    m_drives->unreadable.insert("d3");
    auto action = m_factory->actionFromPayloadData(entry("a-2", "remotewipe"), drive);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->steps().size(), 10u);  // ACK, 4 for d1, 4 for d2, SUCCESS
    EXPECT_TRUE(action->storeable());
    EXPECT_EQ(action->failureSteps().size(), 1u);
}

// A wipe runs only for the drive it names; a refused entry is not remembered as received.
TEST_F(RemoteActions, WipeGates)
{
    struct Case {
        const char* name;
        nlohmann::json entry;
        std::string tokenWorkgroup;
        std::string actualDomain;
        bool built;
    };
    const std::vector<Case> cases = {
        {"matching", entry("w", "remotewipe"), "wg-1", "", true},
        {"other device", entry("w", "remotewipe", 7, "device-2"), "wg-1", "", false},
        {"other user", entry("w", "remotewipe", 8), "wg-1", "", false},
        {"other workgroup", entry("w", "remotewipe", 7, "device-1", "wg-2"), "wg-1", "", false},
        {"no workgroup id: domain name", entry("w", "remotewipe", 7, "device-1", "", "127"), "", "", true},
        {"no workgroup id: other domain name", entry("w", "remotewipe", 7, "device-1", "", "acme"), "", "", false},
        {"no workgroup id: actual domain name", entry("w", "remotewipe", 7, "device-1", "", "eu"), "", "eu.example.com", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_drives = std::make_shared<Drives>();
        m_provider->setTokenProvider(m_drives);
        DKRemoteActionFactory::Collaborators parts{m_drives, m_backends, m_engine, m_operations, nullptr, nullptr};
        auto factory = DKRemoteActionFactory::create(std::move(parts));
        auto drive = Drive::make("D", "d1", "/m", "/o", "jo", m_domain, test.actualDomain, "device-1", "/", 7);
        m_drives->add(drive, test.tokenWorkgroup);
        auto action = factory->actionFromPayloadData(test.entry, drive);
        EXPECT_EQ(action != nullptr, test.built);
        EXPECT_EQ(factory->hasReceivedAction("w"), test.built);
    }
}

TEST_F(RemoteActions, WipeWithoutItsOwnCloudBackendIsNotBuiltAndIsTriedAgainLater)
{
    // An appliance address or a host other than the drive's domain never receives the confirmations.
    auto drive = Drive::make("D", "d1", "/m", "/o", "jo", m_domain, "", "device-1", "/", 7);
    m_drives->add(drive, "wg-1");
    class ElsewhereBackends final : public DKRemoteActionBackends {
    public:
        explicit ElsewhereBackends(std::shared_ptr<DKBackendProvider> provider) : m_provider(std::move(provider)) {}
        std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override
        {
            return m_provider->backendWithBaseURLString("https://appliance.example.com", {}, DKBackendProvider::AuthMiddleware::off);
        }
        std::shared_ptr<OVBackendService> syncBackendForDrive(const Drive& drive) override { return backendForDrive(drive); }
        std::shared_ptr<DKBackendProvider> m_provider;
    };
    DKRemoteActionFactory::Collaborators parts{m_drives, std::make_shared<ElsewhereBackends>(m_provider), m_engine,
                                               m_operations, nullptr, nullptr};
    auto factory = DKRemoteActionFactory::create(std::move(parts));
    EXPECT_FALSE(factory->actionFromPayloadData(entry("w", "remotewipe"), drive));
    EXPECT_FALSE(factory->hasReceivedAction("w"));
    EXPECT_FALSE(factory->actionFromPayloadData(entry("p", "pullClientLogs"), drive));
    EXPECT_TRUE(waitFor([&] { return m_log->text().find("Remote action - backend refused") != std::string::npos; }));
}

// Each bad reply is refused whole with one error line: only the list request reaches the cloud.
TEST_F(RemoteActions, BadRepliesAreRefusedWhole)
{
    addDrive("d1");
    auto wipe = entry("w-ok", "remotewipe");
    auto withId = [&](nlohmann::json id) {
        auto bad = wipe;
        bad["deviceAction"]["actionId"] = std::move(id);
        return bad;
    };
    auto withName = [&](nlohmann::json name) {
        auto bad = wipe;
        bad["deviceAction"]["actionName"] = std::move(name);
        return bad;
    };
    struct Case {
        const char* name;
        nlohmann::json reply;  // an array: the entries; else the whole reply
        const char* reason;
    };
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 101; ++i)
        many.push_back(entry("w" + std::to_string(i), "pullClientLogs"));
    const std::vector<Case> cases = {
        {"more than 100 entries", many, "more than 100 entries"},
        {"payload not an array", nlohmann::json::object({{"payload", nlohmann::json::object({{"deviceAction", 1}})}}),
         "\"payload\" is not an array"},
        {"entry not an object", nlohmann::json::array({wipe, 5}), "entry is not an object"},
        {"empty id", nlohmann::json::array({wipe, withId("")}), "\"actionId\" is not 1 to 255 bytes long"},
        {"long id", nlohmann::json::array({wipe, withId(std::string(256, 'x'))}), "\"actionId\" is not 1 to 255 bytes long"},
        {"id not text", nlohmann::json::array({wipe, withId(12)}), "\"actionId\" is not text"},
        {"name not text", nlohmann::json::array({wipe, withName(nullptr)}), "\"actionName\" is not text"},
        {"unknown name", nlohmann::json::array({wipe, withName("formatDisk")}), "unknown \"actionName\""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto before = m_log->records().size();
        auto refusals = [&] {
            std::vector<std::string> reasons;
            auto records = m_log->records();
            for (std::size_t i = before; i < records.size(); ++i)
                if (records[i].message == "Remote actions service: refused reply")
                    reasons.push_back(records[i].params.value("reason", ""));
            return reasons;
        };
        checkWith(test.reply);
        ASSERT_TRUE(waitFor([&] { return !refusals().empty(); }));
        EXPECT_EQ(refusals(), std::vector<std::string>{test.reason});
        EXPECT_EQ(m_cloud->requests().size(), 1u);
    }
    EXPECT_TRUE(m_engine->calls().empty());
    EXPECT_TRUE(m_operations->calls().empty());
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Actions.dat"));
    EXPECT_FALSE(m_factory->hasReceivedAction("w-ok"));

    // A reply over 1 MiB is not parsed at all.
    m_cloud->addFault({"GET", "/rest/public/1.0/devicetracking/device-1/action", 200, 0ms, false, false, 1,
                       "{\"payload\": [" + std::string(1024 * 1024, ' ') + "]}"});
    checkWith(nlohmann::json::array({wipe}));
    ASSERT_TRUE(waitFor([&] { return m_log->text().find("reply is larger than 1 MiB") != std::string::npos; }));
    EXPECT_EQ(m_log->text().find("Received remote action data", m_log->text().find("larger than 1 MiB")), std::string::npos);
    EXPECT_EQ(m_cloud->requests().size(), 1u);
}

TEST_F(RemoteActions, ListFromAServerWhoseCertificateIsNotTrustedIsNeverRead)
{
    // A provider that does not trust the fake cloud's certificate: the handshake fails, nothing is asked.
    addDrive("d1");
    auto untrusting = std::make_shared<DKBackendProvider>(HeaderMap{}, std::make_shared<NoProxy>(), [] {});
    untrusting->setTokenProvider(m_drives);
    DKRemoteActionService::Collaborators parts;
    parts.drives = m_drives;
    parts.storage = m_storage;
    parts.executor = m_executor;
    parts.backends = std::make_shared<DKRemoteActionBackendProvider>(untrusting);
    parts.factory = m_factory;
    parts.pollingInterval = 1h;
    auto service = DKRemoteActionService::create(std::move(parts));
    m_cloud->setRemoteActions("device-1", nlohmann::json::array({entry("t-1", "remotewipe")}));
    service->checkRemoteActions();
    ASSERT_TRUE(waitFor([&] { return m_log->text().find("There was an issue while getting remote actions") != std::string::npos; }));
    EXPECT_TRUE(m_cloud->requests().empty());
    EXPECT_TRUE(m_engine->calls().empty());
    EXPECT_FALSE(m_factory->hasReceivedAction("t-1"));
}

TEST_F(RemoteActions, LogPullPreparesUploadsThenConfirmsOnTheSyncEndpoint)
{
    addDrive("d1");
    checkWith(nlohmann::json::array({entry("lp-1", "pullClientLogs")}));
    ASSERT_TRUE(waitFor([&] { return !m_cloud->requestsTo("/v5/email_to_support", "POST").empty(); }));
    EXPECT_EQ(m_engine->calls(), (std::vector<std::string>{"prepare_logs"}));
    EXPECT_TRUE(m_supportLogs->sent);
    auto form = m_cloud->requestsTo("/v5/email_to_support", "POST").front().body;
    EXPECT_NE(form.find("message=Remote_log_pull"), std::string::npos);
    EXPECT_NE(form.find("actionId=lp-1"), std::string::npos);
}

TEST_F(RemoteActions, LogPullWhosePreparationFailsUploadsNothingAndIsRetried)
{
    auto drive = addDrive("d1");
    m_engine->setFailing({"prepare_logs"}, 2);
    auto action = m_factory->actionFromPayloadData(entry("lp-2", "pullClientLogs"), drive);
    ASSERT_TRUE(action);
    std::atomic<bool> succeeded = false;
    m_executor->executeAction(action, drive, [&] { succeeded = true; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return succeeded.load(); }));
    EXPECT_EQ(m_engine->calls().size(), 3u);  // two failed preparations, then one that worked
    EXPECT_EQ(m_cloud->requestsTo("/v5/email_to_support", "POST").size(), 1u);
}

// A step that fails once is run again after the wait; steps that succeeded are never repeated.
TEST_F(RemoteActions, ExecutorResumesAtTheFailedStepAndGivesUpAfterFiveAttempts)
{
    struct Step final : DKRemoteActionStepProtocol {
        explicit Step(int failures) : failures(failures) {}
        Status execute() override
        {
            ++runs;
            if (failures-- > 0)
                return makeUnexpected(Error::make("test.step", 42, "step failed"));
            return {};
        }
        std::string description() const override { return "Step"; }
        int failures;
        std::atomic<int> runs = 0;
    };
    auto first = std::make_shared<Step>(0);
    auto flaky = std::make_shared<Step>(1);
    auto last = std::make_shared<Step>(0);
    auto failure = std::make_shared<Step>(0);
    auto action = DKRemoteAction::actionWithActionId("x", {}, false, {first, flaky, last}, {failure});
    std::atomic<bool> done = false;
    m_executor->executeAction(action, nullptr, [&] { done = true; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_EQ(first->runs, 1);
    EXPECT_EQ(flaky->runs, 2);
    EXPECT_EQ(last->runs, 1);
    EXPECT_EQ(failure->runs, 0);

    auto broken = std::make_shared<Step>(100);
    auto failing = DKRemoteAction::actionWithActionId("y", {}, false, {broken}, {});
    std::optional<Error> error;
    std::atomic<bool> failed = false;
    m_executor->executeAction(failing, nullptr, nullptr, [&](const Error& e) {
        error = e;
        failed = true;
    });
    // The same action handed in again while it runs is refused at once.
    std::optional<Error> refusal;
    std::atomic<bool> refused = false;
    m_executor->executeAction(failing, nullptr, nullptr, [&](const Error& e) {
        refusal = e;
        refused = true;
    });
    ASSERT_TRUE(waitFor([&] { return failed.load() && refused.load(); }));
    EXPECT_EQ(broken->runs, 5);
    EXPECT_EQ(error->code, 1);
    EXPECT_EQ(error->message, "step failed");  // this action's own last error
    EXPECT_EQ(error->userInfo["execution_attempts"], 5);
    EXPECT_EQ(refusal->code, 0);
    EXPECT_EQ(refusal->message, "Action is already started");
}

TEST_F(RemoteActions, WipeWithTheEngineDownIsConfirmedFailureAndLeavesStorage)
{
    addDrive("d1");
    m_engine->setFailing({"stop_sync"});
    checkWith(nlohmann::json::array({entry("a-3", "remotewipe")}));
    ASSERT_TRUE(waitFor([&] { return confirmations() == 2; }, 20s));
    auto wipes = m_cloud->requestsTo("/rest/public/1.0/devicetracking/device-1/action/remotewipe/a-3", "POST");
    EXPECT_EQ(nlohmann::json::parse(wipes[0].body)["wipeStatus"], "ACK");  // sent once, not again on resume
    EXPECT_EQ(nlohmann::json::parse(wipes[1].body)["wipeStatus"], "FAILURE");
    EXPECT_EQ(m_engine->calls().size(), 5u);
    ASSERT_TRUE(waitFor([&] { return m_storage->storedActions().empty(); }));
    EXPECT_TRUE(m_operations->calls().empty());
}

// Every poll hands the stored wipes to the executor again; one still running is refused there and
// keeps its stored entry until it ends.
TEST_F(RemoteActions, PollsWhileAStoredWipeRunsKeepItsEntry)
{
    addDrive("d1");
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/devicetracking/device-1/action/remotewipe/a-5", .times = 1, .hold = true});
    checkWith(nlohmann::json::array({entry("a-5", "remotewipe")}));
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, 20s));
    m_service->checkRemoteActions();
    ASSERT_TRUE(waitFor([&] { return m_log->text().find("Action is already started") != std::string::npos; }));
    EXPECT_EQ(storedEntries().size(), 1u);
    EXPECT_EQ(m_storage->storedActions().size(), 1u);
    m_cloud->releaseHeldRequests();
    ASSERT_TRUE(waitFor([&] { return confirmations() == 2; }, 20s));
    ASSERT_TRUE(waitFor([&] { return m_storage->storedActions().empty(); }));
    EXPECT_TRUE(storedEntries().empty());
    EXPECT_EQ(m_operations->calls(), (std::vector<std::string>{"disconnect d1", "remove d1"}));
}

TEST_F(RemoteActions, StoredWipeRunsAgainAfterARestartForItsDriveOnly)
{
    auto drive = addDrive("d1");
    // The wipe was stored and the application ended before it ran; an entry of a drive that is gone
    // and one that is not an action at all are dropped.
    KeyedArchiveValue::Array stored;
    stored.push_back(*KeyedArchiveValue::fromJson(entry("s-1", "remotewipe")));
    stored.push_back(*KeyedArchiveValue::fromJson(entry("s-2", "remotewipe", 99)));
    stored.push_back(*KeyedArchiveValue::fromJson(nlohmann::json{{"deviceAction", "x"}}));
    ASSERT_TRUE(DKKeyedArchiving().archiveRootObject(KeyedArchiveValue(stored), m_folder / "Actions.dat"));
    ASSERT_TRUE(m_service->start());
    ASSERT_TRUE(waitFor([&] { return confirmations() == 2; }));
    EXPECT_EQ(m_operations->calls(), (std::vector<std::string>{"disconnect d1", "remove d1"}));
    EXPECT_TRUE(waitFor([&] { return m_log->text().find("Cannot match drive for remote action") != std::string::npos; }));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(m_folder / "Actions.dat") && storedEntries().empty(); }));
    EXPECT_FALSE(m_service->start());
}

TEST_F(RemoteActions, UnreadableActionsFileIsKeptAsideNotOverwritten)
{
    auto drive = addDrive("d1");
    {
        std::ofstream file(m_folder / "Actions.dat");
        file << "not an archive";
    }
    m_storage->loadStoredActions();
    EXPECT_TRUE(m_storage->storedActions().empty());
    std::ifstream aside(m_folder / "Actions.dat.unreadable");
    std::string content((std::istreambuf_iterator<char>(aside)), {});
    EXPECT_EQ(content, "not an archive");
    auto action = m_factory->actionFromPayloadData(entry("n-1", "remotewipe"), drive);
    ASSERT_TRUE(m_storage->storeAction(action));
    EXPECT_EQ(storedEntries().size(), 1u);
}

// The details are asked afresh each time; a failed request completes with its error, and a drive that is
// not loaded is never answered (nobody is to be signed in for it).
TEST_F(RemoteActions, FetchingDetailsAnswersLoadedDrivesOnly)
{
    addDrive("d1");
    m_cloud->setRemoteActions("device-1", nlohmann::json::array({entry("a-9", "remotewipe")}));
    struct Case {
        const char* name;
        std::string driveId;
        std::optional<fakecloud::Fault> fault;
        std::optional<std::size_t> details;  // none: an error
    };
    const Case cases[] = {
        {"listed", "d1", std::nullopt, 1u},
        {"the list fails", "d1", fakecloud::Fault{.method = "GET", .path = "/rest/public/1.0/devicetracking/device-1/action", .status = 500},
         std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_cloud->clearFaults();
        if (test.fault)
            m_cloud->addFault(*test.fault);
        const auto listed = m_cloud->requestsTo("/rest/public/1.0/devicetracking/device-1/action", "GET").size();
        std::promise<std::pair<std::optional<std::vector<DKRemoteActionDetails>>, std::optional<Error>>> answer;
        m_service->fetchRemoteActionsForDriveID(test.driveId, [&](auto details, auto error) {
            answer.set_value({std::move(details), std::move(error)});
        });
        auto future = answer.get_future();
        ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
        auto [details, error] = future.get();
        EXPECT_GT(m_cloud->requestsTo("/rest/public/1.0/devicetracking/device-1/action", "GET").size(), listed);
        ASSERT_EQ(details.has_value(), test.details.has_value());
        EXPECT_EQ(error.has_value(), !test.details.has_value());
        if (details) {
            ASSERT_EQ(details->size(), *test.details);
            EXPECT_EQ(details->front().actionName, "remotewipe");
            EXPECT_TRUE(details->front().creationTime);
        }
    }

    std::atomic<bool> answered{false};
    m_service->fetchRemoteActionsForDriveID("unknown", [&](auto, auto) { answered = true; });
    ASSERT_TRUE(waitFor([&] { return m_log->text().find("no loaded drive to fetch the actions of") != std::string::npos; }));
    EXPECT_FALSE(answered);
    EXPECT_TRUE(m_engine->calls().empty());
    EXPECT_EQ(confirmations(), 0u);  // nothing was run
}

TEST(RemoteActionDetails, DatesParseWithMillisecondsAndZoneOnly)
{
    auto date = DKRemoteActionDetails::parseDate("2024-05-01T10:20:30.123+0200");
    ASSERT_TRUE(date);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch()).count(), 1714551630123);
    EXPECT_FALSE(DKRemoteActionDetails::parseDate("2024-05-01"));
    EXPECT_FALSE(DKRemoteActionDetails::parseDate("2024-05-01T10:20:30.123"));
}

}  // namespace
