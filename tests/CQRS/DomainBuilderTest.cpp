// A whole domain wired through the builder: aggregates, a saga, a projector over an observable
// repository, observers on their queues, and the domain's release.
#include <gtest/gtest.h>

#include "CQRS/DomainBuilder.h"
#include "CQRS/InMemoryEventStorage.h"
#include "CQRS/InMemoryRepository.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRS/LocalEventBus.h"
#include "CQRS/ObservableRepository.h"
#include "CQRSTestSupport.h"

namespace cqrs::test {
namespace {

using Strings = std::vector<std::string>;

// Emits StartedEvent for StartCommand and StoppedEvent for StopCommand.
class Switch final : public EventSourcedAggregateOf<Switch> {
public:
    static constexpr std::string_view kind = "Switch";
    explicit Switch(std::string id) : m_id(std::move(id)) {}
    // Replay changes nothing here: the aggregate keeps no state beyond its id, so handle decides
    // from the command alone.
    void apply(const EventPtr&) override {}
    Status handle(const CommandPtr& command, const Publisher& publisher) override
    {
        if (const auto* start = command->as<StartCommand>())
            return publisher(std::make_shared<const StartedEvent>(m_id, start->value));
        // There is no check for StopCommand: whatever is not a StartCommand ends here, so binding
        // a third command kind to this aggregate would also yield a StoppedEvent.
        return publisher(std::make_shared<const StoppedEvent>(m_id));
    }

private:
    std::string m_id;
};

struct State {
    std::string id;
    std::string status;
};

// Both methods put the event's kind name into status, so the stored state names the last event
// projected. For "lamp", StartedEvent gives {lamp, StartedEvent} and a later StoppedEvent replaces
// the status.
class StateProjector final : public Projector<State> {
public:
    // Needs no earlier state: the id comes from the event. The optional is filled for whatever
    // event arrives, so this projector never declines to create a state.
    Expected<std::optional<State>> produce(const EventPtr& event) override
    {
        return std::optional<State>(State{event->entityId(), std::string(event->kindName())});
    }
    // The id is carried over from the existing state and just the status changes, so the update
    // stays on the same entity.
    Expected<Projection<State>> project(const EventPtr& event, const State& state) override
    {
        return Projection<State>::update({state.id, std::string(event->kindName())});
    }
};

// Holds a plain pointer, so the journal must outlive the repository that keeps this observer.
struct StateObserver {
    Journal* journal;
    void didSaveEntity(InMemoryRepository<State>&, const State& state) { journal->add("saved " + state.id + " " + state.status); }
    void didRemoveEntity(InMemoryRepository<State>&, const State&) {}
};

// Members are destroyed in reverse order: builder, store and dispatcher go before the queues, and
// the journals go last because the callbacks write to them through the captured this.
class DomainBuilderTest : public ::testing::Test {
protected:
    // The queues already exist here, since member initialisers run before this body. The builder
    // comes last because it takes both the store and the dispatcher.
    DomainBuilderTest()
    {
        m_dispatcher = std::make_shared<CommandDispatcher>(std::make_shared<LocalCommandBus>(), CommandHandlerMiddlewareList{});
        m_store = EventStore::create(std::make_shared<LocalEventBus>(), std::make_shared<InMemoryEventStorage>(),
                                     m_publishing, {}, [this](const Error& error) { m_errors.add(error.message); });
        m_builder = std::make_unique<DomainBuilder>(m_store, m_dispatcher);
    }

    EventObserverPtr noting(std::string name)
    {
        return std::make_shared<FunctionEventObserver>([this, name](const EventPtr& event) -> Status {
            m_journal.add(name + " " + std::string(event->kindName()) + "@" + DispatchQueue::currentLabel());
            return {};
        });
    }

    Journal m_journal;
    Journal m_errors;
    DispatchQueuePtr m_publishing = DispatchQueue::createSerial("test.publishing");
    DispatchQueuePtr m_observing = DispatchQueue::createSerial("test.observing");
    DispatchQueuePtr m_other = DispatchQueue::createSerial("test.other");
    CommandDispatcherPtr m_dispatcher;
    EventStorePtr m_store;
    std::unique_ptr<DomainBuilder> m_builder;
};

TEST_F(DomainBuilderTest, SagaTurnsAnAggregatesEventIntoTheNextCommandAndProjectorFollows)
{
    auto states = std::make_shared<InMemoryRepository<State>>();
    auto observed = observable(states);
    observed->registerObserver(std::make_shared<StateObserver>(StateObserver{&m_journal}));

    m_builder->registerAggregateFactory<Switch>([](const std::string& id) { return std::make_shared<Switch>(id); })
        .forCommand<StartCommand>()
        .forCommand<StopCommand>();
    // The saga answers with a StopCommand for the same id. It is bound to StartedEvent alone, so
    // the resulting StoppedEvent does not start it again and the chain ends.
    m_builder->registerSaga(std::make_shared<FunctionSaga>([](const EventPtr& event) -> Expected<std::vector<CommandPtr>> {
                                return std::vector<CommandPtr>{std::make_shared<const StopCommand>(event->entityId())};
                            }),
                            m_observing)
        .forEvent<StartedEvent>();
    m_builder->registerProjector(std::make_shared<StateProjector>(), observed, m_observing)
        .forEvent<StartedEvent>()
        .forEvent<StoppedEvent>();

    ASSERT_TRUE(m_dispatcher->perform(StartCommand("lamp", 1)));
    // Started -> saga performs Stop -> Stopped is published: drain twice through both queues.
    for (int round = 0; round < 2; ++round) {
        // The publishing queue goes first because its tasks put work on the observing queue. Round
        // one runs the saga and the projection of StartedEvent; round two carries the StoppedEvent
        // that the saga caused.
        m_publishing->sync([] {});
        m_observing->sync([] {});
    }
    EXPECT_EQ(m_journal.entries(), (Strings{"saved lamp StartedEvent", "saved lamp StoppedEvent"}));
    // Read from the inner repository, which shows that writes made through the observable wrapper
    // reach it.
    EXPECT_EQ((*states->find("lamp"))->status, "StoppedEvent");
    EXPECT_EQ(m_store->loadEvents("lamp")->toVector().size(), 2u);
    EXPECT_TRUE(m_errors.entries().empty());
}

TEST_F(DomainBuilderTest, ObserverQueueComesFromRegistrationUnlessForEventNamesAnother)
{
    // The queue given at registration is the default for each forEvent; naming m_other overrides
    // it for StoppedEvent and leaves StartedEvent on m_observing.
    m_builder->registerObserver(noting("observer"), m_observing).forEvent<StartedEvent>().forEvent<StoppedEvent>(m_other);
    // With no queue at either step the observer runs on the publishing queue itself.
    m_builder->registerObserver(noting("inline")).forEvent<StartedEvent>();
    m_builder->registerObserver(noting("unbound"), m_observing);  // never bound: receives nothing
    m_store->publish(StartedEvent("a", 1));
    m_store->publish(StoppedEvent("a"));
    m_publishing->sync([] {});
    m_observing->sync([] {});
    m_other->sync([] {});
    auto entries = m_journal.entries();
    // The queues run independently, so the order of entries across them is not fixed; sorting
    // makes the comparison stable.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Strings{"inline StartedEvent@test.publishing", "observer StartedEvent@test.observing",
                                "observer StoppedEvent@test.other"}));
}

TEST_F(DomainBuilderTest, HandlerRegistrationReachesTheBusOnlyThroughForCommand)
{
    auto handler = std::make_shared<FunctionCommandHandler>([this](const CommandPtr& command) -> Status {
        m_journal.add("handled " + std::string(command->kindName()));
        return {};
    });
    // The registrator is kept so that the test can perform a command between registering the
    // handler and binding it to a kind.
    auto registrator = m_builder->registerHandler(handler);
    EXPECT_FALSE(m_dispatcher->perform(StartCommand("a")));  // no handler for the kind yet: an error
    EXPECT_TRUE(m_journal.entries().empty());
    registrator.forCommand<StartCommand>();
    ASSERT_TRUE(m_dispatcher->perform(StartCommand("a")));
    // No queue is drained first: the handler has run by the time perform returns.
    EXPECT_EQ(m_journal.entries(), (Strings{"handled StartCommand"}));
}

// A saga needs the dispatcher to perform commands, and an aggregate needs the store to publish
// events. Strong references in both directions would form a ring that outlives the builder, and
// the weak pointers would then not expire.
TEST(DomainBuilder, ReleasedDomainIsFreedEvenWithSagasAggregatesAndWorkerPools)
{
    std::weak_ptr<CommandDispatcher> weakDispatcher;
    std::weak_ptr<EventStore> weakStore;
    {
        auto publishing = DispatchQueue::createSerial("test.publishing");
        auto dispatcher = std::make_shared<CommandDispatcher>(std::make_shared<LocalCommandBus>(), CommandHandlerMiddlewareList{});
        auto store = EventStore::create(std::make_shared<LocalEventBus>(), std::make_shared<InMemoryEventStorage>(), publishing);
        DomainBuilder builder(store, dispatcher);
        builder.registerAggregateFactory<Switch>([](const std::string& id) { return std::make_shared<Switch>(id); })
            .forCommand<StartCommand>();
        builder.registerSaga(std::make_shared<FunctionSaga>([](const EventPtr&) -> Expected<std::vector<CommandPtr>> {
            return std::vector<CommandPtr>{};
        })).forEvent<StartedEvent>();
        // The factory returns a null worker, yet performing StopCommand below still has to
        // succeed.
        builder.registerWorkerPool(WorkerPool::create([](const CommandPtr&) { return WorkerPtr(); })).forCommand<StopCommand>();
        ASSERT_TRUE(dispatcher->perform(StartCommand("a")));
        ASSERT_TRUE(dispatcher->perform(StopCommand("a")));
        // Lets the published event finish, so that no queued task still holds the store when the
        // block ends.
        publishing->sync([] {});
        weakDispatcher = dispatcher;
        weakStore = store;
    }
    EXPECT_TRUE(weakDispatcher.expired());
    EXPECT_TRUE(weakStore.expired());
}

}  // namespace
}  // namespace cqrs::test
