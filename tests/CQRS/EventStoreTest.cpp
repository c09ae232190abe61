// Publishing through the event store: storage first, then store-wide middleware, the bus and each
// observer on its queue; errors to the error handler; sagas; reading back one entity's events.
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "CQRS/CommandDispatcher.h"
#include "CQRS/EventStore.h"
#include "CQRS/InMemoryEventStorage.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRS/LocalEventBus.h"
#include "CQRS/SagaEventObserver.h"
#include "CQRSTestSupport.h"

namespace cqrs::test {
namespace {

using Strings = std::vector<std::string>;

// A storage that notes its calls and can be told to fail.
class RecordingStorage final : public EventStorage {
public:
    explicit RecordingStorage(Journal& journal) : m_journal(journal) {}
    // Answers from this class's own list and not from the inner storage, which counts a type as
    // registered from the start. The event store therefore sees an unregistered type until it
    // registers it.
    bool isRegistered(const EventType& type) const override
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_registered.begin(), m_registered.end(), type.kind) != m_registered.end();
    }
    void registerEvent(const EventType& type) override
    {
        std::lock_guard lock(m_mutex);
        // Duplicates are kept on purpose of the check in the tests: a second registration of the
        // same kind would show up as a second entry.
        m_registered.push_back(type.kind);
    }
    Status store(const EventPtr& event) override
    {
        // Noted before the failure check, so a refused store also leaves "store:a" in the journal;
        // the entry proves an attempt, not a stored event.
        m_journal.add("store:" + event->entityId());
        if (failStores)
            return makeUnexpected(testError(500));
        return m_inner.store(event);
    }
    Expected<EventSequence> load() override { return m_inner.load(); }
    Expected<EventSequence> load(const std::string& id) override { return m_inner.load(id); }
    // Returns a copy made under the lock, so the caller can compare it while other threads go on
    // registering.
    std::vector<std::string> registered() const
    {
        std::lock_guard lock(m_mutex);
        return m_registered;
    }

    // Atomic because the test thread sets it while store reads it on the publishing queue.
    std::atomic<bool> failStores{false};

private:
    // A reference, so the journal must outlive the storage; the fixture declares its journal first
    // for that reason.
    Journal& m_journal;
    InMemoryEventStorage m_inner;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_registered;
};

class EventStoreTest : public ::testing::Test {
protected:
    EventStoreTest() { makeStore({}); }

    // Replaces both the storage and the store. Observers registered earlier stay with the old
    // store, so a test must call this before it registers any. The journals and the publishing
    // queue are kept.
    void makeStore(EventObserverMiddlewareList middleware)
    {
        m_storage = std::make_shared<RecordingStorage>(m_journal);
        m_store = EventStore::create(std::make_shared<LocalEventBus>(), m_storage, m_publishing, std::move(middleware),
                                     [this](const Error& error) {
                                         m_errors.add(std::to_string(error.code) + "@" + DispatchQueue::currentLabel());
                                     });
    }

    // The entry is written before the optional failure, so an observer that fails still shows that
    // it was called. Pass failWith to have it return an error with that code.
    EventObserverPtr journalingObserver(std::string name, std::optional<int> failWith = std::nullopt)
    {
        return std::make_shared<FunctionEventObserver>([this, name, failWith](const EventPtr& event) -> Status {
            m_journal.add(name + ":" + std::string(event->kindName()) + ":" + event->entityId() + "@" +
                          DispatchQueue::currentLabel());
            if (failWith)
                return makeUnexpected(testError(*failWith));
            return {};
        });
    }

    // Serial queues run in order: once a no-op has passed through, everything before it has run.
    void drain(std::initializer_list<DispatchQueuePtr> more = {})
    {
        // The publishing queue must be drained first: its tasks place the observers' work on the
        // other queues, so a queue drained earlier could still receive more.
        m_publishing->sync([] {});
        for (const auto& queue : more)
            queue->sync([] {});
    }

    Journal m_journal;
    Journal m_errors;
    DispatchQueuePtr m_publishing = DispatchQueue::createSerial("test.publishing");
    std::shared_ptr<RecordingStorage> m_storage;
    EventStorePtr m_store;
};

TEST_F(EventStoreTest, EventOfUnobservedKindIsStoredAndDeliveredToNobody)
{
    m_store->registerObserver<StartedEvent>(journalingObserver("started"));
    // The observer is bound to StartedEvent, so this event matches nobody, but it is stored all
    // the same and can be loaded.
    m_store->publish(StoppedEvent("a"));
    drain();
    EXPECT_EQ(m_journal.entries(), (Strings{"store:a"}));
    EXPECT_EQ(m_store->loadEvents("a")->toVector().size(), 1u);
}

TEST_F(EventStoreTest, StorageThenStoreMiddlewareThenObserverMiddlewareThenObserver)
{
    // Builds a middleware that notes its name and then passes the event on unchanged, so the
    // journal shows the order in which the chain is entered.
    auto noting = [this](std::string name) {
        return std::make_shared<FunctionEventMiddleware>([this, name](const EventPtr& event, const auto& next) {
            m_journal.add(name);
            return next(event);
        });
    };
    makeStore({noting("store-mw1"), noting("store-mw2")});
    // The null queue leaves the observer on the publishing queue. The middleware in the last
    // argument belongs to this one registration and runs after the store-wide ones.
    m_store->registerObserver<StartedEvent>(journalingObserver("observer"), nullptr, {noting("observer-mw")});
    m_store->publish(StartedEvent("a", 1));
    drain();
    EXPECT_EQ(m_journal.entries(),
              (Strings{"store:a", "store-mw1", "store-mw2", "observer-mw", "observer:StartedEvent:a@test.publishing"}));
    EXPECT_TRUE(m_errors.entries().empty());
}

TEST_F(EventStoreTest, FailingObserverIsReportedOnceAndOthersStillReceive)
{
    // The failing observer is registered first, so a delivery loop that stopped at the first error
    // would never reach the second one.
    m_store->registerObserver<StartedEvent>(journalingObserver("first", 11));
    m_store->registerObserver<StartedEvent>(journalingObserver("second"));
    m_store->publish(StartedEvent("a", 1));
    drain();
    EXPECT_EQ(m_journal.entries(), (Strings{"store:a", "first:StartedEvent:a@test.publishing",
                                            "second:StartedEvent:a@test.publishing"}));
    // One entry for one failure: the observer that succeeds adds nothing.
    EXPECT_EQ(m_errors.entries(), (Strings{"11@test.publishing"}));
}

TEST_F(EventStoreTest, MiddlewareThatStopsOrFailsEndsDelivery)
{
    // Neither body calls next, so the event goes no further in either case. They differ in the
    // returned status: success means a quiet stop, and an error must reach the error handler once.
    struct Case {
        const char* name;
        FunctionEventMiddleware::Body body;
        Strings expectedErrors;
    };
    std::vector<Case> cases = {
        {"stop", [](const EventPtr&, const EventObserverMiddleware::Next&) -> Status { return {}; }, {}},
        {"fail", [](const EventPtr&, const EventObserverMiddleware::Next&) -> Status { return makeUnexpected(testError(3)); },
         {"3@test.publishing"}},
    };
    for (auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The cases share one fixture, so entries of the previous case must go before the next
        // store is built.
        m_journal.clear();
        m_errors.clear();
        makeStore({std::make_shared<FunctionEventMiddleware>(testCase.body)});
        m_store->registerObserver<StartedEvent>(journalingObserver("observer"));
        m_store->publish(StartedEvent("a", 1));
        drain();
        EXPECT_EQ(m_journal.entries(), (Strings{"store:a"}));
        EXPECT_EQ(m_errors.entries(), testCase.expectedErrors);
    }
}

TEST_F(EventStoreTest, MiddlewareThatReplacesTheEventDeliversTheReplacementButStoresTheOriginal)
{
    makeStore({std::make_shared<FunctionEventMiddleware>([](const EventPtr&, const EventObserverMiddleware::Next& next) {
        // The kind of the event handed to next decides who receives it. A StartedEvent was
        // published, yet the StoppedEvent observer runs, and it sees the id "replacement".
        return next(std::make_shared<const StoppedEvent>("replacement"));
    })});
    m_store->registerObserver<StoppedEvent>(journalingObserver("stopped"));
    m_store->publish(StartedEvent("a", 1));
    drain();
    // The storage step comes before the middleware, so the journal shows the published id "a"
    // being stored, not the replacement's.
    EXPECT_EQ(m_journal.entries(), (Strings{"store:a", "stopped:StoppedEvent:replacement@test.publishing"}));
}

TEST_F(EventStoreTest, StorageFailureGoesToErrorHandlerAndNoObserverRuns)
{
    m_store->registerObserver<StartedEvent>(journalingObserver("observer"));
    m_storage->failStores = true;
    m_store->publish(StartedEvent("a", 1));
    drain();
    // The entry is the refused attempt. With the store failing, delivery does not start, and the
    // error code 500 is the only other trace.
    EXPECT_EQ(m_journal.entries(), (Strings{"store:a"}));
    EXPECT_EQ(m_errors.entries(), (Strings{"500@test.publishing"}));
}

TEST_F(EventStoreTest, ObserverWithQueueRunsAndReportsOnThatQueueInPublicationOrder)
{
    auto observing = DispatchQueue::createSerial("test.observing");
    // Each call also fails with code 9, so the error entries show which queue the error handler
    // runs on.
    m_store->registerObserver<StartedEvent>(journalingObserver("queued", 9), observing);
    for (int i = 0; i < 3; ++i)
        m_store->publish(StartedEvent("e" + std::to_string(i), i));
    drain({observing});
    // The two queues interleave freely; each keeps publication order.
    Strings stored;
    Strings queued;
    // Entries are split by origin because their order across the two queues may change from run to
    // run, while the order inside each list must not.
    for (const auto& entry : m_journal.entries())
        (entry.starts_with("store:") ? stored : queued).push_back(entry);
    EXPECT_EQ(stored, (Strings{"store:e0", "store:e1", "store:e2"}));
    EXPECT_EQ(queued, (Strings{"queued:StartedEvent:e0@test.observing", "queued:StartedEvent:e1@test.observing",
                               "queued:StartedEvent:e2@test.observing"}));
    EXPECT_EQ(m_errors.entries(), (Strings{"9@test.observing", "9@test.observing", "9@test.observing"}));
}

// A store that publishes on an idle caller stores and delivers the event on the caller's thread, as the
// publishing queue's task (middleware and errors see that queue), before publish returns; while the
// publishing queue is busy an event waits its turn behind what the queue holds, and the events of both
// kinds of publish keep the order of the calls.
TEST_F(EventStoreTest, PublishingOnAnIdleCallerStoresBeforeItReturnsAndKeepsTheOrderOfCalls)
{
    m_storage = std::make_shared<RecordingStorage>(m_journal);
    // The final argument, true, turns on publishing on the caller's thread when the publishing
    // queue is idle.
    m_store = EventStore::create(
        std::make_shared<LocalEventBus>(), m_storage, m_publishing,
        {std::make_shared<FunctionEventMiddleware>([this](const EventPtr& event, const EventObserverMiddleware::Next& next) {
            m_journal.add("mw:" + event->entityId() + "@" + DispatchQueue::currentLabel());
            return next(event);
        })},
        [this](const Error& error) { m_errors.add(std::to_string(error.code) + "@" + DispatchQueue::currentLabel()); },
        true);
    auto observing = DispatchQueue::createSerial("test.observing");
    m_store->registerObserver<StartedEvent>(journalingObserver("queued", 9), observing);

    m_store->publish(StartedEvent("idle", 1));
    // Checked without draining: the store and middleware entries must already be there when
    // publish returns. The label shows that the work counts as the publishing queue's although the
    // caller's thread does it.
    EXPECT_EQ(m_journal.entries(), (Strings{"store:idle", "mw:idle@test.publishing"})) << "not stored before publish returned";

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Occupies the publishing queue until release is set. The wait is limited to ten seconds, so
    // the queue cannot stay blocked for good if the test never gets to the release.
    m_publishing->async([released] { released.wait_for(std::chrono::seconds(10)); });
    m_store->publish(StartedEvent("busy", 2));
    // Copied while the queue is still held; taken after the release, it could already contain the
    // store entry and prove nothing.
    const auto whileBusy = m_journal.entries();
    release.set_value();
    drain({observing});
    // The drain before this call has emptied the queue, so this event meets an idle queue again.
    // It must still come after "busy" in both lists.
    m_store->publish(StartedEvent("idle-again", 3));
    drain({observing});

    for (const auto& entry : whileBusy)
        EXPECT_NE(entry, "store:busy") << "stored by the caller while the publishing queue was busy";
    Strings stored;
    Strings queued;
    // Store and middleware entries share one list here, so the comparison also shows that one
    // event's middleware finishes before the next event is stored.
    for (const auto& entry : m_journal.entries())
        (entry.starts_with("queued:") ? queued : stored).push_back(entry);
    EXPECT_EQ(stored, (Strings{"store:idle", "mw:idle@test.publishing", "store:busy", "mw:busy@test.publishing",
                               "store:idle-again", "mw:idle-again@test.publishing"}));
    EXPECT_EQ(queued, (Strings{"queued:StartedEvent:idle@test.observing", "queued:StartedEvent:busy@test.observing",
                               "queued:StartedEvent:idle-again@test.observing"}));
    EXPECT_EQ(m_errors.entries(), (Strings{"9@test.observing", "9@test.observing", "9@test.observing"}));
}

TEST_F(EventStoreTest, EventTypeIsRegisteredWithStorageOnceAndObserverTwiceReceivesTwice)
{
    auto observer = journalingObserver("twice");
    m_store->registerObserver<StartedEvent>(observer);
    m_store->registerObserver<StartedEvent>(observer);
    // The second registration finds the type already known and does not register it again.
    EXPECT_EQ(m_storage->registered(), (Strings{"StartedEvent"}));
    m_store->publish(StartedEvent("a", 1));
    drain();
    // One store entry plus two deliveries: registering the same observer object twice is not
    // merged into one.
    EXPECT_EQ(m_journal.entries().size(), 3u);
}

TEST_F(EventStoreTest, LoadEventsReturnsTheStoragesEventsOfOneIdInOrder)
{
    m_store->publish(StartedEvent("a", 1));
    m_store->publish(StartedEvent("b", 2));
    m_store->publish(StoppedEvent("a"));
    drain();
    auto events = m_store->loadEvents("a");
    ASSERT_TRUE(events);
    auto list = events->toVector();
    // The event of "b" published between the two is left out, and the remaining two keep their
    // order.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->kindName(), "StartedEvent");
    EXPECT_EQ(list[1]->kindName(), "StoppedEvent");
    EXPECT_TRUE(m_store->loadEvents("unknown")->toVector().empty());
}

TEST_F(EventStoreTest, ObserverThatReloadsSeesTheEventItWasGiven)
{
    // Written on the publishing queue and read by the test thread, hence atomic. The lambda
    // captures it by reference, so the drain must finish before the test returns.
    std::atomic<std::size_t> seen{0};
    m_store->registerObserver<StartedEvent>(std::make_shared<FunctionEventObserver>([&](const EventPtr& event) -> Status {
        // The event is stored before it is delivered, so the reload already finds it and gives 1.
        // If the load fails, TRY returns its error as the observer's result.
        seen = TRY(m_store->loadEvents(event->entityId())).toVector().size();
        return {};
    }));
    m_store->publish(StartedEvent("a", 1));
    drain();
    EXPECT_EQ(seen.load(), 1u);
}

TEST(SagaEventObserver, SecondOfThreeCommandsFailsSoTheThirdIsNotPerformed)
{
    Journal journal;
    auto dispatcher = std::make_shared<CommandDispatcher>(std::make_shared<LocalCommandBus>(), CommandHandlerMiddlewareList{});
    dispatcher->registerHandler<StartCommand>(std::make_shared<FunctionCommandHandler>([&](const CommandPtr& command) -> Status {
        const auto* start = command->as<StartCommand>();
        journal.add("performed " + std::to_string(start->value));
        // Fails for the middle command only, after the journal entry is written, so "performed 2"
        // appears although that command fails.
        if (start->value == 2)
            return makeUnexpected(testError(2));
        return {};
    }));
    // Makes three commands with the values 1, 2 and 3 for the event's entity; the event's own
    // value is not used.
    auto saga = std::make_shared<FunctionSaga>([](const EventPtr& event) -> Expected<std::vector<CommandPtr>> {
        std::vector<CommandPtr> commands;
        for (int i = 1; i <= 3; ++i)
            commands.push_back(std::make_shared<const StartCommand>(event->entityId(), i));
        return commands;
    });

    Journal errors;
    auto publishing = DispatchQueue::createSerial("test.publishing");
    auto sagaQueue = DispatchQueue::createSerial("test.saga");
    auto store = EventStore::create(std::make_shared<LocalEventBus>(), std::make_shared<InMemoryEventStorage>(),
                                    publishing, {}, [&](const Error& error) {
                                        errors.add(std::to_string(error.code) + "@" + DispatchQueue::currentLabel());
                                    });
    // SagaEventObserver lets the saga be registered like any observer: it runs the saga and
    // performs the returned commands in order through the dispatcher.
    store->registerObserver<StartedEvent>(std::make_shared<SagaEventObserver>(dispatcher, saga), sagaQueue);
    store->publish(StartedEvent("a", 0));
    // Publishing first, then the saga's queue, because the saga's task is queued by the publishing
    // step.
    publishing->sync([] {});
    sagaQueue->sync([] {});
    EXPECT_EQ(journal.entries(), (Strings{"performed 1", "performed 2"}));
    // The failed command's error becomes the observer's error, so the handler receives it once, on
    // the saga's queue.
    EXPECT_EQ(errors.entries(), (Strings{"2@test.saga"}));
}

TEST(SagaEventObserver, FailingRunPerformsNothing)
{
    Journal journal;
    auto dispatcher = std::make_shared<CommandDispatcher>(std::make_shared<LocalCommandBus>(), CommandHandlerMiddlewareList{});
    dispatcher->registerHandler<StartCommand>(std::make_shared<FunctionCommandHandler>([&](const CommandPtr&) -> Status {
        journal.add("performed");
        return {};
    }));
    // The observer is called directly, without a store or queues, so its returned status can be
    // checked.
    SagaEventObserver observer(dispatcher, std::make_shared<FunctionSaga>([](const EventPtr&) -> Expected<std::vector<CommandPtr>> {
        return makeUnexpected(testError(4));
    }));
    auto result = observer.handle(std::make_shared<const StartedEvent>("a", 0));
    ASSERT_FALSE(result);
    // The saga's own error comes back unchanged, and the empty journal shows that no command
    // reached the handler.
    EXPECT_EQ(result.error().code, 4);
    EXPECT_TRUE(journal.entries().empty());
}

}  // namespace
}  // namespace cqrs::test
