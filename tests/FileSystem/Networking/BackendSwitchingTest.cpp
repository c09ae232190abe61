// The backend switching domain: the connection state the aggregate derives from the chosen backend and
// the statuses (one table), the worker's failed switch, the events' JSON form, and the periodic status
// checks reporting to the domain.
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "CQRS/InMemoryRepository.h"
#include "CQRS/LocalCommandBus.h"
#include "FileSystem/Networking/BackendStatusObserver.h"
#include "FileSystem/Networking/BackendSwitchingCommands.h"
#include "FileSystem/Networking/BackendSwitchingEvents.h"
#include "FileSystem/Networking/FixedBackendDispatcherStrategy.h"
#include "FileSystem/Networking/NetworkingGateway.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/support/WaitFor.h"

namespace {

using Backend = std::shared_ptr<ConfiguredBackendService>;
// Bounds each wait for work that finishes on another thread. A wait that runs out fails its
// assertion, so a result that never comes cannot hang the test run.
constexpr auto kWait = std::chrono::seconds(30);

// Builds a real backend through the factory: version 2.0.0, status 200 as the one accepted code,
// and a logger given an empty set of backends. The tests compare backends by pointer as well as by
// identifier, so a second call with the same URL does not stand in for the first result.
Backend makeBackend(const std::string& url, BackendType type)
{
    auto configuration = std::make_shared<BackendConfiguration>(url, "", HeaderMap{}, std::set<int>{200}, type,
                                                                std::vector<AdditionalParams>{}, std::nullopt,
                                                                VersionNumber{"2.0.0", "."});
    return BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{}));
}

// Records the refreshes asked for, each with its sender (the thread's `sender` and `commandNumber`, set
// by a test before each command it performs), and whether two refreshes ever ran at once. Completions
// run (unsuccessfully) only when completeAtOnce is set.
class RecordingDiscovery final : public BackendsDiscovery {
public:
    // Enabled throughout and deaf to setEnabled, so a missing refresh in a test cannot be put down
    // to discovery having been switched off.
    bool enabled() const override { return true; }
    void setEnabled(bool) override {}
    void refresh(std::function<void(bool)> completion) override
    {
        // The increment and the test are one atomic step, so of two refreshes inside at once the
        // later one reads 2 and sets the flag, however the threads interleave.
        if (++running > 1)
            overlapped = true;
        // Gives a command sent meanwhile on another thread a chance to come in (bounded).
        for (int turn = 0; turn < 200 && !overlapped; ++turn) {
            // Lets the refresh that came first notice a later arrival too, and stop lingering: the
            // loop ends as soon as the flag is set, by either thread, or after 200 turns.
            if (running > 1)
                overlapped = true;
            std::this_thread::yield();
        }
        {
            // Held for the list alone. Taken at the top of the function, this lock would itself
            // make refreshes run one after another and hide the overlap being looked for.
            std::lock_guard lock(mutex);
            senders.emplace_back(sender, commandNumber);
        }
        ++refreshes;
        // Lowered before the completion runs, so a completion that leads to another refresh on the
        // same thread is not mistaken for two refreshes at once.
        --running;
        // With the flag unset the completion is dropped and the refresh stays unanswered for its
        // caller. The connection state test relies on that to see the strategy as it stands before
        // a refresh has succeeded.
        if (completeAtOnce)
            completion(false);
    }
    // Returns a copy made under the lock, so the caller can walk the list while other threads
    // still append to theirs.
    std::vector<std::pair<int, int>> taken()
    {
        std::lock_guard lock(mutex);
        return senders;
    }
    // One value per thread, read on whichever thread runs refresh. If a command were handled on a
    // thread that is not its sender's and never set these, the pair recorded would be -1, -1,
    // which the ordering test rejects.
    static inline thread_local int sender = -1;
    static inline thread_local int commandNumber = -1;
    std::atomic<int> refreshes{0};
    std::atomic<bool> completeAtOnce{false};
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::mutex mutex;
    std::vector<std::pair<int, int>> senders;
};

// Keeps the events in the order they are delivered. Delivery goes through the event store's
// publishing queue rather than straight from the command, so the list is locked and a test has to
// drain or wait before it draws conclusions from it.
class RecordingObserver final : public cqrs::EventObserver {
public:
    Status handle(const cqrs::EventPtr& event) override
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
        return {};
    }
    // Picks the events of type E and copies them by value, in delivery order. The result stays
    // valid after the lock is released and does not grow when later events arrive.
    template <class E>
    std::vector<E> of()
    {
        std::lock_guard lock(mutex);
        std::vector<E> found;
        for (const auto& event : events)
            if (const auto* typed = event->as<E>())
                found.push_back(*typed);
        return found;
    }
    std::mutex mutex;
    std::vector<cqrs::EventPtr> events;
};

// The domain over a real supervisor, services store and main strategy, with a cloud and an appliance.
struct SwitchingWorld {
    // The members are already built by their own initializers when this body runs. It then fills
    // the provider, registers the handlers and subscribes the recorder, all before a test can send
    // its first command, so no event of the three kinds is missed.
    SwitchingWorld()
    {
        // Well under the 30 seconds of kWait, so a check of a host that stays silent can give up
        // and be reported while the test is still waiting for it.
        configuration->setConnectionTimeout(std::chrono::seconds(5));
        // Both services start online. A test that expects another status therefore has to cause
        // it, and one that reads online after changing it knows the value was written again.
        provider->updateWithServices({DiscoveredService(cloud, ServiceStatus::online),
                                      DiscoveredService(appliance, ServiceStatus::online)});
        gateway.registerHandlers({.connectionsHelper = helper,
                                  .mainStrategy = mainStrategy,
                                  .backendsDiscovery = discovery,
                                  .strategiesSupervisor = &supervisor,
                                  // A health check's late completion may still reach the aggregate after
                                  // the test's end: it keeps the supervisor alive, as the daemon's does.
                                  .strategiesSupervisorOwner = ownedSupervisor,
                                  .discoveredServicesProvider = provider,
                                  .shared = nullptr});
        // The recorder hears these three event types and no others. A test that wants to look at a
        // further type has to add it here, or of() will return an empty list for it.
        gateway.domainBuilder()
            ->registerObserver(recorder)
            .forEvent<ConnectionStateUpdatedEvent>()
            .forEvent<BackendSwitchedEvent>()
            .forEvent<BackendSwitchingFailedEvent>();
    }
    // Success means the command was handled, not that anything changed: a switch to an unknown
    // backend or to an unusable status succeeds as well. Tests must check the effect separately.
    Status perform(const cqrs::CommandPtr& command) { return gateway.domainBuilder()->commandDispatcher()->perform(command); }
    // Runs an empty task on the publishing queue and waits for it, so the events published before
    // this call have reached the recorder when it returns. Without it, counting events right after
    // perform would race with their delivery.
    void drain() { gateway.domainBuilder()->eventStore()->publishingQueue()->sync([] {}); }

    // Declaration order is construction order here: the helper needs the configuration, and the
    // supervisor needs the cloud, the provider and the main strategy. Destruction runs backwards,
    // so the gateway goes before the objects its handlers were given. Moving a member can break
    // either.
    Backend cloud = makeBackend("https://cloud.test", BackendType::cloud);
    Backend appliance = makeBackend("https://appliance.test", BackendType::appliance);
    std::shared_ptr<ConnectivityConfiguration> configuration = std::make_shared<ConnectivityConfiguration>();
    std::shared_ptr<ConnectionsHelper> helper =
        std::make_shared<ConnectionsHelper>(configuration, VortiqVersionValidator(), nullptr);
    std::shared_ptr<DiscoveredServicesProvider> provider = std::make_shared<DiscoveredServicesProvider>();
    std::shared_ptr<MainDispatcherStrategy> mainStrategy = std::make_shared<MainDispatcherStrategy>(nullptr, nullptr);
    // The cloud passed here is the backend chosen at the start, which is why the tests need no
    // step to select it.
    std::shared_ptr<DispatcherStrategiesSupervisor> ownedSupervisor =
        std::make_shared<DispatcherStrategiesSupervisor>(cloud, provider, mainStrategy);
    // An alias for the object held by the pointer above, so that pointer must not be reset or
    // reassigned while the world is in use.
    DispatcherStrategiesSupervisor& supervisor = *ownedSupervisor;
    std::shared_ptr<RecordingDiscovery> discovery = std::make_shared<RecordingDiscovery>();
    NetworkingGateway gateway{std::make_shared<cqrs::InMemoryRepository<OVVortiqDevice>>(), nullptr};
    std::shared_ptr<RecordingObserver> recorder = std::make_shared<RecordingObserver>();
};

// Gives each test its own world, with fresh statuses, failure counts and recorded events.
class BackendSwitching : public ::testing::Test, public SwitchingWorld {};

// One row: what is chosen and reported, then the connection state, the refresh and the choice
// expected after the last report.
struct StateCase {
    const char* name;
    BackendType chosen;
    ServiceStatus cloudStatus;
    ServiceStatus chosenStatus;       // the appliance's, when it is chosen
    int failedCloudChecks;            // reports of the cloud's status in a row (below online: failures)
    ConnectionState expected;
    bool refreshes;
    BackendType chosenAfter;
};

// For each row, chooses a backend, sets the appliance's status and reports the cloud's status the
// given number of times, then checks the last connection state and where the supervisor ended up.
// The reports drive the derivation; setting the appliance's status at the provider does not add an
// event.
TEST_F(BackendSwitching, ConnectionStateFollowsTheChosenBackendAndTheCloud)
{
    using S = ServiceStatus;
    using C = ConnectionState;
    const auto cloudType = BackendType::cloud;
    const auto vortiq = BackendType::appliance;
    // Two pairs of rows mark the boundaries. With no appliance usable, the cloud still counts as
    // connected after 9 failures in a row and is disconnected at the 10th. With the appliance
    // chosen, a cloud in offline mode moves the choice to the cloud, while an unsupported cloud
    // leaves the appliance chosen; both refresh and end disconnected.
    const StateCase cases[] = {
        {"cloud online", cloudType, S::online, S::online, 1, C::connected, false, cloudType},
        {"cloud failing, an appliance usable", cloudType, S::unhealthy, S::online, 1, C::connected, true, cloudType},
        {"cloud failing 9 times, none usable", cloudType, S::unhealthy, S::unreachable, 9, C::connected, false, cloudType},
        {"cloud failing 10 times, none usable", cloudType, S::unhealthy, S::unreachable, 10, C::disconnected, false, cloudType},
        {"appliance online, cloud unreachable", vortiq, S::unreachable, S::online, 1, C::vortiqConnected, false, vortiq},
        {"appliance offline mode, cloud unreachable", vortiq, S::unreachable, S::offline, 1, C::vortiqLimitedAccess, false, vortiq},
        {"appliance failing, cloud unreachable", vortiq, S::unreachable, S::unhealthy, 1, C::disconnected, true, cloudType},
        {"appliance online, cloud online", vortiq, S::online, S::online, 1, C::vortiqConnected, false, vortiq},
        {"appliance failing, cloud online", vortiq, S::online, S::unhealthy, 1, C::connected, true, cloudType},
        {"cloud in offline mode", vortiq, S::offline, S::online, 1, C::disconnected, true, cloudType},
        {"cloud unsupported", vortiq, S::unsupported, S::online, 1, C::disconnected, true, vortiq},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A new world for each row, because failure counts and the strategy in use would carry
        // over: one failure left from an earlier row would turn the 9 of the next into 10.
        SwitchingWorld fixture;
        if (each.chosen == BackendType::appliance) {
            // Fixing the strategy on the appliance is what makes it the chosen backend. The
            // assertion below confirms the starting point, since a row that began on the cloud
            // would test something else.
            fixture.supervisor.use(std::make_shared<FixedBackendDispatcherStrategy>(fixture.appliance), true);
            ASSERT_EQ(fixture.supervisor.chosenBackend(), fixture.appliance);
        }
        // Applied in every row. While the cloud is chosen, this status decides whether there is a
        // usable appliance to fall back on: online in the second row leads to a refresh,
        // unreachable in the next two does not.
        fixture.provider->updateWithStatus(each.chosenStatus, fixture.appliance->identifier());
        for (int check = 0; check < each.failedCloudChecks; ++check)
            ASSERT_TRUE(fixture.perform(std::make_shared<const ReportServiceStatusChangeCommand>(
                fixture.cloud->identifier(), each.cloudStatus)));
        fixture.drain();
        auto states = fixture.recorder->of<ConnectionStateUpdatedEvent>();
        // Each report yields exactly one state event, even when the state is the same as before:
        // 10 reports give 10 events. The assertion also keeps back() below from reading an empty
        // list.
        ASSERT_EQ(states.size(), static_cast<size_t>(each.failedCloudChecks));
        EXPECT_EQ(states.back().connectionState, each.expected);
        // The type is the one chosen when the derivation began, the id the one chosen after it.
        EXPECT_EQ(states.back().currentBackendType, each.chosen);
        // The two fields can name different backends. In the row with the appliance failing and
        // the cloud unreachable, the type is still appliance while the id is already the cloud's,
        // because the derivation changed the choice on its way.
        EXPECT_EQ(states.back().currentBackendId, fixture.supervisor.chosenBackend()->identifier());
        EXPECT_EQ(fixture.supervisor.chosenBackend()->configuration()->type(), each.chosenAfter);
        // Tells whether a refresh was asked for, not how many times.
        EXPECT_EQ(fixture.discovery->refreshes > 0, each.refreshes);
        if (each.refreshes) {
            // The refresh has been requested but its completion never runs in this test, so this
            // is the state in between: the main strategy is back in use and does not yet stick to
            // an appliance.
            EXPECT_EQ(fixture.supervisor.currentStrategy(), fixture.mainStrategy) << "back to the main strategy";
            EXPECT_FALSE(fixture.mainStrategy->sticksToVortiq()) << "until the refresh succeeds";
        }
    }
}

// Sends known and unknown identifiers through the same commands and counts the events at the end,
// then checks the switch that carries a status with it.
TEST_F(BackendSwitching, StrategySwitchesAreReportedAndUnknownBackendsChangeNothing)
{
    // The supervisor's choice of the appliance: the strategy sticks to it and the switch is told.
    ASSERT_TRUE(perform(std::make_shared<const ReportBackendSwitchedByStrategyCommand>(appliance->identifier())));
    // The cast gives null if the main strategy is still in use, so a non-null result shows that
    // the report replaced the strategy and not merely the chosen backend.
    auto fixed = std::dynamic_pointer_cast<FixedBackendDispatcherStrategy>(supervisor.currentStrategy());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->backend(), appliance);
    // Back to the cloud by the strategy: the strategy stays.
    ASSERT_TRUE(perform(std::make_shared<const ReportBackendSwitchedByStrategyCommand>(cloud->identifier())));
    // Compares pointers: it must be the very same strategy object, not a new one fixed on the same
    // appliance.
    EXPECT_EQ(supervisor.currentStrategy(), fixed);
    // A backend no longer discovered: nothing at all.
    ASSERT_TRUE(perform(std::make_shared<const ReportBackendSwitchedByStrategyCommand>("https://gone.test")));
    ASSERT_TRUE(perform(std::make_shared<const ReportServiceStatusChangeCommand>("https://gone.test", ServiceStatus::online)));
    ASSERT_TRUE(perform(std::make_shared<const SwitchToBackendCommand>("https://gone.test", ServiceStatus::online)));
    // Drained only after the three commands for the unknown identifier, so an event any of them
    // caused would be in the counts below.
    drain();
    auto switched = recorder->of<BackendSwitchedEvent>();
    // Five commands succeeded but only the two about discovered backends produced events. The size
    // is asserted first because the lines below index the list.
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(switched[0].backendIdentifier, appliance->identifier());
    EXPECT_EQ(switched[1].backendIdentifier, cloud->identifier());
    // The command carried just an identifier, so this status is the one the provider held for the
    // cloud.
    EXPECT_EQ(switched[1].serviceStatus, ServiceStatus::online);
    EXPECT_EQ(recorder->of<ConnectionStateUpdatedEvent>().size(), 2u);

    // A picked usable appliance: stored, fixed and chosen.
    provider->updateWithStatus(ServiceStatus::unhealthy, appliance->identifier());
    ASSERT_TRUE(perform(std::make_shared<const SwitchToBackendCommand>(appliance->identifier(), ServiceStatus::online)));
    EXPECT_EQ(supervisor.chosenBackend(), appliance);
    // The provider was set to unhealthy just before the command, so reading online here proves
    // that the status sent with the command was stored.
    EXPECT_EQ(provider->statusForService(appliance->identifier()), ServiceStatus::online);
    // A status that is not usable is no switch.
    ASSERT_TRUE(perform(std::make_shared<const SwitchToBackendCommand>(cloud->identifier(), ServiceStatus::unreachable)));
    EXPECT_EQ(supervisor.chosenBackend(), appliance);
}

TEST_F(BackendSwitching, CommandsFromManyThreadsRunOneAtATimeEachInItsSendersOrder)
{
    // Each refresh the aggregate asks for runs inside its command; refreshes that overlapped, or one
    // skipped because another seemed under way, would show two commands running at once.
    discovery->completeAtOnce = true;
    // 8 threads with 25 commands each make 200 refreshes. A skipped one shows as a smaller count,
    // an overlapping one in the flag.
    constexpr int kThreads = 8;
    constexpr int kCommandsEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int index = 0; index < kThreads; ++index)
        threads.emplace_back([&, index] {
            // Set inside the new thread, because the variable is thread-local and a value set by
            // the test's thread would not be seen here. The index is captured by value, as the
            // loop changes its own while the threads run.
            RecordingDiscovery::sender = index;
            for (int number = 0; number < kCommandsEach; ++number) {
                RecordingDiscovery::commandNumber = number;
                // Failures are counted and checked after the join: a fatal assertion here would
                // only leave this lambda, not the test.
                if (!perform(std::make_shared<const RefreshAllCommand>()))
                    ++failed;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(discovery->overlapped) << "two commands ran at once";
    auto senders = discovery->taken();
    ASSERT_EQ(senders.size(), static_cast<size_t>(kThreads * kCommandsEach)) << "a refresh was skipped";
    // Holds, for each thread, the command number due next. Threads may interleave freely, but if
    // thread 3's command 2 were recorded before its command 1, the 2 would be compared with an
    // expected 1 and fail.
    std::vector<int> next(kThreads, 0);
    for (const auto& [sender, number] : senders) {
        // These two stop the test instead of noting a failure, because the sender is used as an
        // index next and -1 or 8 would reach outside the vector.
        ASSERT_GE(sender, 0) << "handled off its sender's thread";
        ASSERT_LT(sender, kThreads);
        EXPECT_EQ(number, next[sender]) << "thread " << sender << "'s commands out of order";
        // Continues from the number just seen rather than counting up, so a single gap is not
        // reported again for every command after it.
        next[sender] = number + 1;
    }
    EXPECT_EQ(supervisor.currentStrategy(), mainStrategy);
}

TEST_F(BackendSwitching, PickedHostThatDoesNotAnswerFailsTheSwitchAndCountsAFailure)
{
    // Nothing listens on port 1 of this machine.
    auto silent = makeBackend("https://127.0.0.1:1", BackendType::cloud);
    // Listed as online so that the lookup finds the silent host and the unreachable status read at
    // the end can only come from the check.
    provider->updateWithServices({DiscoveredService(cloud, ServiceStatus::online), DiscoveredService(silent, ServiceStatus::online)});
    auto before = provider->failuresForService(silent->identifier());
    auto statesBefore = recorder->of<ConnectionStateUpdatedEvent>().size();
    ASSERT_TRUE(perform(std::make_shared<const TrySwitchBackendCommand>(silent->identifier())));
    // The command returns before the check has finished, so draining the queue would not be
    // enough; the test polls until the failure event arrives.
    ASSERT_TRUE(waitFor([&] { return !recorder->of<BackendSwitchingFailedEvent>().empty(); }, kWait));
    EXPECT_EQ(recorder->of<BackendSwitchingFailedEvent>().front().backendIdentifier, silent->identifier());
    // The failure event and the status report arrive separately, so seeing the first does not mean
    // the count has already gone up. Each effect gets its own wait.
    ASSERT_TRUE(waitFor([&] { return provider->failuresForService(silent->identifier()) == before + 1; }, kWait));
    // The status report ends with the connection state it leads to.
    ASSERT_TRUE(waitFor([&] { return recorder->of<ConnectionStateUpdatedEvent>().size() > statesBefore; }, kWait));
    // Read after the wait for the connection state, which comes last in handling the report, so
    // the status has been stored by then.
    EXPECT_EQ(provider->statusForService(silent->identifier()), ServiceStatus::unreachable);
    EXPECT_TRUE(recorder->of<BackendSwitchedEvent>().empty());
    // A host nobody discovered: no check at all.
    ASSERT_TRUE(perform(std::make_shared<const TrySwitchBackendCommand>("https://gone.test")));
}

// Covers three things: the exact JSON written, the way back from it, and the refusal of values
// that no enumerator stands for.
TEST(BackendSwitchingEvents, JsonFormReadsWhatItWritesAndRefusesOutOfRangeValues)
{
    VortiqDeviceDiscoveredEvent device;
    device.deviceId = "d%1";
    device.ipAddress = "10.0.0.2";
    device.version = "2.1.0";
    nlohmann::json written = device;
    // Compares the whole object, so the unset device name must be left out rather than written as
    // null. The percent sign in the id must come through unescaped.
    EXPECT_EQ(written, (nlohmann::json{{"deviceId", "d%1"}, {"ipAddress", "10.0.0.2"}, {"version", "2.1.0"}}));
    auto read = written.get<VortiqDeviceDiscoveredEvent>();
    EXPECT_EQ(read.entityId(), "d%1");
    EXPECT_EQ(read.deviceName, std::nullopt);

    ConnectionStateUpdatedEvent state;
    state.connectionState = ConnectionState::vortiqLimitedAccess;
    state.currentBackendId = "https://a.test";
    state.currentBackendType = BackendType::appliance;
    nlohmann::json stateJson = state;
    // Enums are written as numbers, here 3 for limited access and 1 for the appliance type.
    // Reordering the enumerators would therefore change the meaning of JSON already written.
    EXPECT_EQ(stateJson, (nlohmann::json{{"connectionState", 3}, {"currentBackendId", "https://a.test"}, {"currentBackendType", 1}}));
    EXPECT_EQ(stateJson.get<ConnectionStateUpdatedEvent>().connectionState, ConnectionState::vortiqLimitedAccess);

    struct Refused {
        const char* name;
        nlohmann::json json;
        std::function<void(const nlohmann::json&)> read;
    };
    // These wrappers hide the type being read, so rows for three different events fit in one
    // table. The value itself is discarded, since the reading alone has to throw.
    auto readDevice = [](const nlohmann::json& json) { (void)json.get<VortiqDeviceDiscoveredEvent>(); };
    auto readState = [](const nlohmann::json& json) { (void)json.get<ConnectionStateUpdatedEvent>(); };
    auto readSwitched = [](const nlohmann::json& json) { (void)json.get<BackendSwitchedEvent>(); };
    // The numeric rows sit just outside the valid range: state 3 and backend type 1 are valid
    // above, 4 and 2 are refused here. The row with "0" shows that text is not converted to a
    // number.
    const Refused refused[] = {
        {"device without ipAddress", {{"deviceId", "d"}}, readDevice},
        {"state 4", {{"connectionState", 4}, {"currentBackendId", "x"}, {"currentBackendType", 0}}, readState},
        {"state as text", {{"connectionState", "0"}, {"currentBackendId", "x"}, {"currentBackendType", 0}}, readState},
        {"backend type 2", {{"connectionState", 0}, {"currentBackendId", "x"}, {"currentBackendType", 2}}, readState},
        {"status 6", {{"backendIdentifier", "x"}, {"serviceStatus", 6}}, readSwitched},
        {"status -1", {{"backendIdentifier", "x"}, {"serviceStatus", -1}}, readSwitched},
    };
    // Out-of-range values must raise the JSON library's own exception, as a missing key or wrong
    // type does, so one handler covers them all.
    for (const auto& each : refused)
        EXPECT_THROW(each.read(each.json), nlohmann::json::exception) << each.name;
    EXPECT_EQ(connectionStateLogText(ConnectionState::vortiqConnected), "Hybrid connected (online)");
}

// Takes the aggregate's place in the observer's domain: it notes the status reports in order and
// acts on none, so the test sees exactly what the observer sent.
class CommandCounter final : public cqrs::CommandHandler {
public:
    Status handle(const cqrs::CommandPtr& command) override
    {
        if (const auto* report = command->as<ReportServiceStatusChangeCommand>()) {
            std::lock_guard lock(mutex);
            reports.emplace_back(report->backendIdentifier, report->status);
        }
        return {};
    }
    std::vector<std::pair<std::string, ServiceStatus>> taken()
    {
        std::lock_guard lock(mutex);
        return reports;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, ServiceStatus>> reports;
};

TEST_F(BackendSwitching, StatusObserverReportsEveryStatusAndChecksEachInterval)
{
    // Shares the gateway's event store but has its own dispatcher and bus, so the reports go to
    // the counter and never reach the real aggregate.
    auto domain = std::make_shared<cqrs::DomainBuilder>(gateway.domainBuilder()->eventStore(),
                                                        std::make_shared<cqrs::CommandDispatcher>(
                                                            std::make_shared<cqrs::LocalCommandBus>(),
                                                            cqrs::CommandHandlerMiddlewareList{}));
    auto counter = std::make_shared<CommandCounter>();
    domain->registerHandler(counter).forCommand<ReportServiceStatusChangeCommand>();
    // Set before the observer is created and started. At 100 milliseconds, the two checks awaited
    // below fit easily into the 30 seconds allowed.
    configuration->setConnectionInterval(std::chrono::milliseconds(100));
    auto observer = BackendStatusObserver::create(helper, domain, nullptr);
    EXPECT_EQ(observer->observerStatus(), VortiqPingObserverStatus::stopped);

    // The discovered statuses are reported, the same one twice as well.
    auto silent = makeBackend("https://127.0.0.1:1", BackendType::cloud);
    observer->setServices({DiscoveredService(silent, ServiceStatus::online)});
    observer->setServices({DiscoveredService(silent, ServiceStatus::online)});
    // Checked without waiting, so setServices has to report before it returns. The observer is
    // still stopped, so neither report can come from a timed check.
    EXPECT_EQ(counter->taken().size(), 2u);

    // Checks run each interval once started, each result reported.
    observer->start();
    EXPECT_EQ(observer->observerStatus(), VortiqPingObserverStatus::running);
    // Two reports are there already, so reaching four takes two checks; a single one would not
    // show that they repeat.
    ASSERT_TRUE(waitFor([&] { return counter->taken().size() >= 4; }, kWait));
    // Entries 0 and 1 are the online statuses handed in, 2 and 3 the results of real checks, which
    // find the host unreachable whatever status it was listed with.
    for (size_t index = 2; index < 4; ++index)
        EXPECT_EQ(counter->taken()[index], std::make_pair(silent->identifier(), ServiceStatus::unreachable));
    observer->stop();
    EXPECT_EQ(observer->observerStatus(), VortiqPingObserverStatus::stopped);
}

}  // namespace
