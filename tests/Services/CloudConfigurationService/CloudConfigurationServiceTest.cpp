// The cloud configurations: which replies are accepted and the readers' defaults, the stored file in
// both forms, and the service against the fake cloud over TLS: storing and publishing, rejected and
// oversized replies, the device entitlement over a fake directory tool, and the crash reporter's rate.
#include <future>

#include "Common/DataStorage/DKDataStorage.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/Logger/CrashReport/CrashReportIPC.h"
#include "Common/Logger/CrashReport/UserDefaultsCrashReportDefaults.h"
#include "Services/CloudConfigurationService/Action/DKCloudConfigurationAction.h"
#include "Services/CloudConfigurationService/Adapters/DKCrashReportCloudConfigurationSource.h"
#include "Services/CloudConfigurationService/CloudConfigurationUpdatedEvent.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationService.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesNotifier.h"
#include "Services/DrivesService/DrivesServiceEvents.h"
#include "tests/Services/RemoteActionService/RemoteActionFixture.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace remoteactiontest;

namespace {

// Smallest reply the parser accepts, built anew on each call so that a test can erase or add keys
// without affecting another. The blacklist needs an explicit json::array(), because empty braces
// in that place would give null instead of an empty array.
nlohmann::json requiredKeys()
{
    return {{"canStashlinkBeSourceForZd", true}, {"upgradeNotificationsEnabled", false},
            {"canUsersMarkFoldersForOfflineAccess", true}, {"localizationEnabled", false},
            {"redEnabled", true}, {"localReadEventsEnabled", false},
            {"connectedFoldersEnabled", true}, {"localReadEventsBlacklistMac", nlohmann::json::array()}};
}

TEST(CloudConfiguration, EachRequiredKeyIsNeededAndTheReadersHaveTheirDefaults)
{
    // Kept in a named object because items() only refers to the object it walks; iterating over a
    // temporary would leave the loop with a dangling reference.
    const auto required = requiredKeys();
    for (const auto& [key, value] : required.items()) {
        SCOPED_TRACE(key);
        // A fresh full copy each round, so that exactly one key is missing and the refusal can be
        // blamed on the key in the trace.
        auto reply = requiredKeys();
        reply.erase(key);
        DKCloudConfiguration configuration("corp.example", 7);
        EXPECT_FALSE(configuration.parseConfiguration(reply));
        // A refused reply leaves an empty object behind, neither null nor the seven keys that were
        // present.
        EXPECT_EQ(configuration.cloudConfiguration(), nlohmann::json::object());
    }
    DKCloudConfiguration configuration("corp.example", 7);
    auto reply = requiredKeys();
    // An extra key beside the required ones: nine keys go in and the size expected below is eight,
    // so one of them is not carried over.
    reply["RecommendedChunkSize"] = 4;
    // Null satisfies the check for presence, while the reader below still answers false for it.
    reply["redEnabled"] = nullptr;  // present all the same
    ASSERT_TRUE(configuration.parseConfiguration(reply));
    EXPECT_EQ(configuration.cloudConfiguration().size(), 8u);
    // From here on the reply lacks the optional keys, so these values are the readers' defaults: a
    // period of 600, a rate of 0, no size limit and Vortiq available.
    EXPECT_EQ(configuration.localReadEventPeriod(), 600);
    EXPECT_EQ(configuration.sentrySampleRate(), 0);
    EXPECT_FALSE(configuration.maxFileSize());
    EXPECT_FALSE(configuration.isRedEnabled());
    EXPECT_TRUE(configuration.isVortiqAvailable());

    // Before anything is parsed the readers must cope with an empty configuration; they answer
    // false instead of failing on the missing key.
    DKCloudConfiguration never("corp.example", 7);
    EXPECT_FALSE(never.isLocalReadEventsEnabled());
    EXPECT_FALSE(never.isConnectedFoldersEnabled());
    // The same reply with the optional keys filled in, to show that given values replace the
    // defaults of 600 and 0.
    reply["localReadEventPeriod"] = 120;
    reply["sentrySampleRateMac"] = 0.25;
    ASSERT_TRUE(never.parseConfiguration(reply));
    EXPECT_EQ(never.localReadEventPeriod(), 120);
    EXPECT_EQ(never.sentrySampleRate(), 0.25);
}

// Drives for the storage and the service: the fixture's drives with user accounts.
class ConfigurationDrives final : public DKCloudConfigurationDrives {
public:
    // Shares the fixture's drive list instead of copying it, so a drive that a test adds or
    // removes later is seen at the next call.
    explicit ConfigurationDrives(std::shared_ptr<Drives> drives) : m_drives(std::move(drives)) {}
    std::vector<std::shared_ptr<Drive>> loadedDrives() override { return m_drives->loadedDrives(); }
    bool hasPendingDrives() override { return pending; }
    // Gives one account per pair of domain and user id, taking the first drive of each pair
    // together with its token. Two drives of one domain with user 7 yield one account, with users
    // 7 and 9 they yield two, and a drive without a user id counts as user 0.
    std::vector<Account> uniqueAccounts() override
    {
        std::vector<Account> accounts;
        std::set<std::pair<std::string, std::uint64_t>> seen;
        for (const auto& drive : m_drives->loadedDrives())
            if (seen.insert({DKCloudConfiguration::domainForDrive(*drive), drive->userId.value_or(0)}).second)
                accounts.push_back({drive, m_drives->tokenForDrive(*drive)});
        return accounts;
    }
    // Set by a test to imitate a drive that is still waiting, without having to build one.
    bool pending = false;

private:
    const std::shared_ptr<Drives> m_drives;
};

class CloudConfigurationStorageTest : public ::testing::Test {
protected:
    // Asks for a storage at the same path on each call, so a test can write a file beforehand and
    // inspect it afterwards without going through the object under test.
    std::shared_ptr<DKDataStorage> dataStorage()
    {
        return DKDataStorage::storageWithStoragePath(m_folder / "Cloud configurations.plist", KeyedArchiveClasses{});
    }
    TemporaryFolder m_folder{"cloud-configurations"};
    std::shared_ptr<Drives> m_drives = std::make_shared<Drives>();
    // Built from m_drives and therefore declared after it, since members are initialised in the
    // order of their declaration.
    std::shared_ptr<ConfigurationDrives> m_configurationDrives = std::make_shared<ConfigurationDrives>(m_drives);
};

// The older form is keyed by domain alone, the current one by regional domain and then user id.
// One older entry for corp.example.com must therefore end up under eu.corp.example.com for user 7
// and under us.corp.example.com for user 9.
TEST_F(CloudConfigurationStorageTest, OlderFormIsConvertedForTheLoadedDrivesAndRemoved)
{
    m_drives->add(Drive::make("A", "a", "/m", "/o", "jo", "corp.example.com", "eu.corp.example.com", "d", "/", 7), "");
    m_drives->add(Drive::make("B", "b", "/m", "/o", "al", "corp.example.com", "us.corp.example.com", "d", "/", 9), "");
    {
        // The inner block lets go of the writing storage before the storage under test opens the
        // same path.
        auto storage = dataStorage();
        // The second domain belongs to no loaded drive, so its entry has nowhere to go and must
        // disappear in the conversion.
        ASSERT_TRUE(storage->saveObject(*KeyedArchiveValue::fromJson({{"corp.example.com", requiredKeys()},
                                                                      {"gone.example.com", requiredKeys()}}),
                                        DKCloudConfigurationStorage::kOlderKey));
    }
    DKCloudConfigurationStorage storage(dataStorage(), m_configurationDrives);
    ASSERT_TRUE(storage.loadConfiguration());
    EXPECT_TRUE(storage.configuration("eu.corp.example.com", 7));
    EXPECT_TRUE(storage.configuration("us.corp.example.com", 9));
    // The older key is already gone after loading, before saveConfiguration() has been called.
    EXPECT_FALSE(dataStorage()->loadObject(DKCloudConfigurationStorage::kOlderKey));
    ASSERT_TRUE(storage.saveConfiguration());
    auto saved = dataStorage()->loadObject(DKCloudConfigurationStorage::kCurrentKey);
    ASSERT_TRUE(saved);
    auto json = *saved->toJson();
    // Two regional domains and nothing else: the entry of gone.example.com was not carried along.
    EXPECT_EQ(json.size(), 2u);
    // User ids are numbers in the calls but texts in the file, because JSON object keys are texts.
    EXPECT_EQ(json["eu.corp.example.com"]["7"], requiredKeys());
}

// Of three stored users one survives: "0042" is read as the number 42 and written back as "42",
// "5" lacks a required key, and "x" is no number.
TEST_F(CloudConfigurationStorageTest, CurrentFormReadsUserIdsAsNumbersAndDropsInvalidEntries)
{
    auto missing = requiredKeys();
    missing.erase("redEnabled");
    {
        auto storage = dataStorage();
        ASSERT_TRUE(storage->saveObject(
            *KeyedArchiveValue::fromJson({{"corp.example", {{"0042", requiredKeys()}, {"5", missing}, {"x", requiredKeys()}}}}),
            DKCloudConfigurationStorage::kCurrentKey));
    }
    DKCloudConfigurationStorage storage(dataStorage(), m_configurationDrives);
    // Loading still succeeds when some entries are unusable; only those entries are dropped.
    ASSERT_TRUE(storage.loadConfiguration());
    EXPECT_EQ(storage.cloudConfiguration(), nlohmann::json({{"corp.example", {{"42", requiredKeys()}}}}));
    // Removal goes by the number, so 42 finds the entry stored as "0042". The domain goes together
    // with its last user, which leaves an empty object and not a domain without users.
    storage.removeConfiguration("corp.example", 42);
    EXPECT_EQ(storage.cloudConfiguration(), nlohmann::json::object());
}

// A shell runner that answers the realm tool with a fixed output and exit status, recording the call.
class RealmTool final : public DKShellRunnerProtocol {
public:
    // Notes the command with its first two parameters as one line, then hands out whatever output
    // and status the test has set. The at() calls throw if fewer than two parameters arrive, so a
    // call of another shape cannot pass unnoticed.
    std::optional<std::string> runCommand(const std::string& command, const std::vector<std::string>& params,
                                          int* exitCode) override
    {
        std::lock_guard lock(mutex);
        calls.push_back(command + " " + params.at(0) + " " + params.at(1));
        // The exit status is an optional out parameter, so a null pointer has to be accepted.
        if (exitCode)
            *exitCode = status;
        return output;
    }
    // Neither form of running as administrator is recorded or simulated; both answer with no
    // value.
    std::optional<std::string> runCommandAsAdmin(const std::string&, const std::vector<std::string>&) override { return {}; }
    std::optional<std::string> runCommandsAsAdmin(const std::vector<std::string>&,
                                                  const std::vector<std::vector<std::string>>&) override
    {
        return {};
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    // No value and an empty text are different answers: the first means the tool gave no output at
    // all, the second that it ran and listed nothing.
    std::optional<std::string> output;
    int status = 0;
};

class Publisher final : public OVGeneralNotificationPublisher {
public:
    // Records the notification and reports success, so the failure of a publisher is not played
    // through here.
    bool publishNotification(const std::string& name, const nlohmann::json& params) override
    {
        std::lock_guard lock(mutex);
        published.emplace_back(name, params);
        return true;
    }
    // Returns a copy made under the lock, which the caller can go on reading while further
    // notifications are appended.
    std::vector<std::pair<std::string, nlohmann::json>> all()
    {
        std::lock_guard lock(mutex);
        return published;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, nlohmann::json>> published;
};

class EventRecorder final : public OVEventListener {
public:
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        // Events of another type are ignored, and the lock is taken only for those that are kept.
        if (auto updated = std::dynamic_pointer_cast<const CloudConfigurationUpdatedEvent>(event)) {
            std::lock_guard lock(mutex);
            events.push_back(updated);
        }
    }
    std::mutex mutex;
    std::vector<std::shared_ptr<const CloudConfigurationUpdatedEvent>> events;
};

class CloudConfigurationServiceTest : public CloudFixture {
protected:
    // A fatal assertion in the base SetUp() ends only that function, so the failure has to be
    // checked here before its members are used. The recorder is registered before the service
    // exists and so misses no event of it.
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_bus->addListener(m_events, OVEventType::of<CloudConfigurationUpdatedEvent>());
        makeService();
    }
    // Separate from SetUp() so that a test can drop the service and build another one over the
    // same file and collaborators.
    void makeService()
    {
        DKCloudConfigurationService::Collaborators parts;
        parts.publisher = m_publisher;
        // Far longer than a test runs, so that requests come from poll() and not from the
        // interval, and counts of requests and events stay exact.
        parts.pollingInterval = 1h;
        parts.dataStorage = DKDataStorage::storageWithStoragePath(m_folder / "Cloud configurations.plist", KeyedArchiveClasses{});
        parts.drives = m_configurationDrives;
        parts.listenersDispatcher = m_bus;
        parts.backendProvider = m_backends;
        parts.actionFactory = std::make_shared<DKCloudConfigurationActionFactory>(
            m_engine, m_operations, [this](const std::string& name) {
                // The alert callback writes into the fixture, perhaps from another thread, hence
                // the lock here and wherever the tests read m_alerts.
                std::lock_guard lock(m_alertsMutex);
                m_alerts.push_back(name);
            });
        parts.activeDirectoryChecker = DKCloudConfigurationActiveDirectoryChecker::checkerWithCommandRunner(m_realm);
        parts.timerQueue = DispatchQueue::createSerial("test.configuration.timer");
        m_service = DKCloudConfigurationService::create(std::move(parts));
    }
    void TearDown() override
    {
        // The service goes first, while the fixture's members that its callback and collaborators
        // refer to still exist.
        m_service.reset();
        CloudFixture::TearDown();
    }
    // Turns the completion callback into a blocking call with a limit of 20 seconds. The assertion
    // ends only this helper: a test that calls it continues after a timeout, with the failure
    // recorded.
    void poll()
    {
        std::promise<void> done;
        m_service->checkCloudConfiguration([&] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(20s), std::future_status::ready);
    }
    // Events can arrive after poll() has returned, so tests wait on this count with waitFor()
    // before they read the recorder.
    std::size_t eventCount()
    {
        std::lock_guard lock(m_events->mutex);
        return m_events->events.size();
    }

    std::shared_ptr<OVListenersDispatcher> m_bus = OVListenersDispatcher::create();
    std::shared_ptr<EventRecorder> m_events = std::make_shared<EventRecorder>();
    std::shared_ptr<Publisher> m_publisher = std::make_shared<Publisher>();
    std::shared_ptr<RealmTool> m_realm = std::make_shared<RealmTool>();
    std::shared_ptr<ConfigurationDrives> m_configurationDrives = std::make_shared<ConfigurationDrives>(m_drives);
    std::shared_ptr<DKCloudConfigurationService> m_service;
    std::mutex m_alertsMutex;
    std::vector<std::string> m_alerts;
};

TEST_F(CloudConfigurationServiceTest, PollStoresPublishesAndAnswersTheLoadCall)
{
    std::optional<Error> error;
    // Before the first poll the answer is an empty object, not null and not an error.
    EXPECT_EQ(m_service->didReceiveCall("cloud_configurations_load_configurations", {}, error), nlohmann::json::object());
    auto drive = addDrive("d1");
    m_cloud->setCloudConfiguration(fakecloud::FakeCloud::demoCloudConfiguration());
    poll();
    EXPECT_EQ(m_cloud->requestsTo("/v5/settings-zd", "GET").size(), 1u);
    // The shape shared by the load call and the notification: domain, then user id as text, then
    // the configuration.
    nlohmann::json expected = {{m_domain, {{"7", fakecloud::FakeCloud::demoCloudConfiguration()}}}};
    EXPECT_EQ(m_service->didReceiveCall("cloud_configurations_load_configurations", {}, error), expected);
    auto published = m_publisher->all();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].first, "drives_cloud_configuration_update");
    EXPECT_EQ(published[0].second, expected);
    ASSERT_TRUE(waitFor([&] { return eventCount() == 1; }));
    EXPECT_TRUE(m_events->events[0]->values().redEnabled);
    EXPECT_TRUE(m_service->isConnectedFoldersEnabledForDrive(*drive));

    // The stored file survives a restart of the service.
    m_service.reset();
    // A new service over the same path, with nothing polled by the test in between.
    makeService();
    ASSERT_TRUE(m_service->start());
    // Starting a started service and stopping a stopped one are both answered with false.
    EXPECT_FALSE(m_service->start());
    EXPECT_EQ(m_service->didReceiveCall("cloud_configurations_load_configurations", {}, error), expected);
    EXPECT_TRUE(m_service->stop());
    EXPECT_FALSE(m_service->stop());
}

// A rejected or oversized reply leaves the stored configuration in force; its event says so.
TEST_F(CloudConfigurationServiceTest, RejectedRepliesKeepTheStoredConfiguration)
{
    addDrive("d1");
    auto stored = fakecloud::FakeCloud::demoCloudConfiguration();
    m_cloud->setCloudConfiguration(stored);
    poll();
    auto missing = stored;
    missing.erase("redEnabled");
    // A case either sets a configuration for the fake cloud to serve or leaves it empty and gives
    // a raw body, which is then served through a fault.
    struct Case {
        const char* name;
        std::optional<nlohmann::json> configuration;
        std::string body;  // served instead when set
    };
    // The oversized body is valid JSON: 1,048,576 letters plus the text around them put it just
    // over the limit. Its redEnabled is false where the stored value is true, so reading it by
    // mistake would show in the event.
    const std::vector<Case> cases = {
        {"required key missing", missing, ""},
        {"not an object", nlohmann::json::array({1}), ""},
        {"over 1 MiB", std::nullopt, "{\"redEnabled\": false, \"x\": \"" + std::string(1024 * 1024, 'y') + "\"}"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.configuration)
            m_cloud->setCloudConfiguration(*test.configuration);
        else
            m_cloud->addFault({"GET", "/settings-zd", 200, 0ms, false, false, 1, test.body});
        // Taken before the poll, so that the wait below proves this poll caused one more event
        // even though its reply was refused.
        auto before = eventCount();
        poll();
        // Looks at the latest notification only, so it holds whether or not a refused reply makes
        // the service publish again.
        EXPECT_EQ(m_publisher->all().back().second, nlohmann::json({{m_domain, {{"7", stored}}}}));
        ASSERT_TRUE(waitFor([&] { return eventCount() == before + 1; }));
        EXPECT_TRUE(m_events->events.back()->values().redEnabled);  // the stored value, not the reply's
    }
}

// Which computers keep a drive whose account names entitled directory domains.
TEST_F(CloudConfigurationServiceTest, EntitlementTable)
{
    // The output and status are what the directory tool answers in this case; the last field tells
    // whether the drive has to go.
    struct Case {
        const char* name;
        nlohmann::json entitledDomains;
        std::optional<std::string> realmOutput;
        int realmStatus;
        bool removed;
    };
    // A drive is removed only when the tool succeeded and none of its lines matches an entry.
    // Empty output with status 0 means not joined and removes the drive, while the same output
    // with status 127 says nothing about the computer and keeps it.
    const std::vector<Case> cases = {
        {"matching without regard to case", {"CORP.example"}, "corp.example\n", 0, false},
        {"one of several realms matches", {"other.example", "corp.example"}, "lab.example\ncorp.example\n", 0, false},
        {"empty entry never matches", {""}, "corp.example\n", 0, true},
        {"empty list", nlohmann::json::array(), "corp.example\n", 0, true},
        {"not joined", {"corp.example"}, "", 0, true},
        {"tool missing", {"corp.example"}, "", 127, false},
        {"tool failing", {"corp.example"}, std::nullopt, 1, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // An earlier case may have left its drive in place or had it removed, so each one starts
        // with a single fresh d1.
        m_drives->drives.clear();
        auto drive = addDrive("d1");
        auto configuration = requiredKeys();
        configuration["entitledDomains"] = test.entitledDomains;
        m_cloud->setCloudConfiguration(configuration);
        m_realm->output = test.realmOutput;
        m_realm->status = test.realmStatus;
        // The recorder is never cleared between cases, so the number of removals is the difference
        // from here.
        auto before = m_operations->calls().size();
        poll();
        EXPECT_EQ(m_operations->calls().size() - before, test.removed ? 1u : 0u);
        if (test.removed) {
            EXPECT_EQ(m_operations->calls().back(), "remove d1");
            EXPECT_EQ(m_engine->calls().back(), "remove_drive d1 wipe");
            std::lock_guard lock(m_alertsMutex);
            EXPECT_EQ(m_alerts.back(), "Drive d1");
        }
    }
    EXPECT_EQ(m_realm->calls.front(), "/usr/sbin/realm list --name-only");
    // Without "entitledDomains" the tool is not even asked.
    auto asked = m_realm->calls.size();
    // The drive is added again because the check of the tool's calls below means something only if
    // a drive is really polled.
    m_drives->drives.clear();
    addDrive("d1");
    m_cloud->setCloudConfiguration(requiredKeys());
    poll();
    EXPECT_EQ(m_realm->calls.size(), asked);
}

// A removal whose engine step fails still removes the drive and tells the user; the failure is logged.
TEST_F(CloudConfigurationServiceTest, AFailingStepOfTheRemovalDoesNotStopTheOthers)
{
    addDrive("d1");
    auto configuration = requiredKeys();
    configuration["entitledDomains"] = {"corp.example"};
    m_cloud->setCloudConfiguration(configuration);
    // The status stays 0, so this is a successful answer naming a foreign realm, and the drive is
    // not entitled.
    m_realm->output = "lab.example\n";
    m_engine->setFailing({"stop_sync"});
    poll();
    EXPECT_EQ(m_operations->calls(), std::vector<std::string>{"remove d1"});
    // The wipe is the engine's last call although stop_sync, an earlier step, failed.
    EXPECT_EQ(m_engine->calls().back(), "remove_drive d1 wipe");
    {
        std::lock_guard lock(m_alertsMutex);
        EXPECT_EQ(m_alerts, std::vector<std::string>{"Drive d1"});
    }
    EXPECT_TRUE(waitFor([&] { return m_log->text().find("Device entitlement - removing drive error") != std::string::npos; }));

    // An action without steps reports an error of its own instead of counting as a success.
    auto empty = DKCloudConfigurationAction::actionWithSteps({});
    auto result = empty->execute();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "com.orvane.cloudConfiguration.action.execute");
    EXPECT_EQ(result.error().code, -1);
}

TEST_F(CloudConfigurationServiceTest, RemovingTheLastDriveOfADomainDropsItsConfiguration)
{
    auto first = addDrive("d1");
    auto second = addDrive("d2");
    m_cloud->setCloudConfiguration(requiredKeys());
    poll();
    // The drive leaves the list before the event is delivered, so a look at the remaining drives
    // finds only d2.
    m_drives->remove("d1");
    // The handler is called directly and not through the bus, so its effect can be checked on the
    // next line without waiting.
    m_service->listenersDispatcherDidFireEvent(std::make_shared<DrivesServiceRemovedDriveEvent>(first, std::shared_ptr<Token>()));
    EXPECT_FALSE(m_service->cloudConfiguration().empty());
    m_drives->remove("d2");
    m_service->listenersDispatcherDidFireEvent(std::make_shared<DrivesServiceRemovedDriveEvent>(second, std::shared_ptr<Token>()));
    EXPECT_EQ(m_service->cloudConfiguration(), nlohmann::json::object());
    // Dropping the last configuration is published too, as an empty object.
    EXPECT_EQ(m_publisher->all().back().second, nlohmann::json::object());
}

TEST_F(CloudConfigurationServiceTest, SentrySampleRateReachesTheCrashReportConfiguration)
{
    addDrive("d1");
    auto configuration = requiredKeys();
    configuration["sentrySampleRateMac"] = 0.25;
    m_cloud->setCloudConfiguration(configuration);
    poll();
    auto defaults = UserDefaultsCrashReportDefaults::open("group", m_folder.path());
    ASSERT_TRUE(defaults);
    auto configurator = std::make_shared<CrashReportConfigurator>(
        std::make_shared<DKCrashReportCloudConfigurationSource>(m_configurationDrives, m_service), *defaults, "device-1", "rev");
    configurator->start();
    // A second IPC object over the same defaults: what it reads has passed through the stored form
    // and not through the configurator's memory.
    CrashReportIPC reader(*defaults);
    ASSERT_TRUE(waitFor([&] {
        bool done = false;
        // The configuration is read on the crash report queue. Since sync() returns only after the
        // block has run, capturing the local by reference is fine.
        CrashReportIPC::crashReportQueue()->sync([&] { done = reader.configuration().has_value(); });
        return done;
    }));
    std::optional<CrashReportConfiguration> stored;
    CrashReportIPC::crashReportQueue()->sync([&] { stored = reader.configuration(); });
    ASSERT_EQ(stored->accounts.size(), 1u);
    // An exact comparison works because 0.25 has an exact binary form.
    EXPECT_EQ(stored->accounts[0].sampleRate, 0.25);
}

// The notifier's answers over all drives and its observers.
TEST_F(CloudConfigurationServiceTest, NotifierAnswersAndCallsItsObservers)
{
    auto notifier = DKCloudConfigurationUpdatesNotifier::create(m_bus, m_service, m_configurationDrives);
    // Without a drive each question has its own default: localization counts as enabled, the other
    // two answers are no.
    EXPECT_TRUE(notifier->isLocalizationEnabled());  // no drive
    EXPECT_FALSE(notifier->canMarkFoldersForOfflineAccess());
    EXPECT_FALSE(notifier->canResetLocalization());
    // The counter is atomic because the observer may be called on a thread other than the test's.
    struct Observer final : DKCloudConfigurationUpdatesObserver {
        void cloudConfigurationUpdated(const std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>&) override { ++calls; }
        std::atomic<int> calls = 0;
    };
    auto observer = std::make_shared<Observer>();
    notifier->registerObserver(observer);
    // Registering calls the observer once at once, so the poll further down brings the count to 2,
    // not 1.
    EXPECT_EQ(observer->calls, 1);
    auto drive = addDrive("d1");
    auto configuration = requiredKeys();
    configuration["syncSizePolicy"] = "Ask";
    configuration["connectivityCheckTroubleshootIP"] = "10.0.0.1";
    m_cloud->setCloudConfiguration(configuration);
    poll();
    ASSERT_TRUE(waitFor([&] { return observer->calls == 2; }));
    EXPECT_FALSE(notifier->isLocalizationEnabled());
    EXPECT_TRUE(notifier->canResetLocalization());
    // A pending drive alone is enough to turn the answer from yes to no, with the configuration
    // unchanged.
    m_configurationDrives->pending = true;
    EXPECT_FALSE(notifier->canResetLocalization());
    EXPECT_EQ(notifier->syncSizePolicyForDrive(*drive), DKCloudConfigurationSyncSizePolicy::allow);  // case matters
    EXPECT_EQ(notifier->localReadEventPeriodForDrive(*drive).count(), 600);
    EXPECT_EQ(notifier->connectivityCheckTroubleshootIPForDrive(*drive), "10.0.0.1");
    // This was the test's only strong reference, so the observer is gone unless the notifier kept
    // one of its own.
    observer.reset();
    poll();  // a freed observer is not called
}

}  // namespace
