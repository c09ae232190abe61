// Commands handled by event-sourced aggregates (rebuilt from their events) and data-sourced aggregates
// (kept in a repository), wired through the domain builder.
#include <gtest/gtest.h>

#include "CQRS/AggregateCommandHandler.h"
#include "CQRS/AggregateStoreError.h"
#include "CQRS/DomainBuilder.h"
#include "CQRS/InMemoryEventStorage.h"
#include "CQRS/InMemoryRepository.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRS/LocalEventBus.h"
#include "CQRSTestSupport.h"

namespace cqrs::test {
namespace {

using Strings = std::vector<std::string>;

// Sums the values of its StartedEvents; on StartCommand it records what it saw and emits one event for
// itself and, when asked (value < 0), one for another entity.
class Counter final : public EventSourcedAggregateOf<Counter> {
public:
    static constexpr std::string_view kind = "Counter";
    Counter(std::string id, Journal& journal) : m_id(std::move(id)), m_journal(journal) {}

    void apply(const EventPtr& event) override
    {
        m_applied.push_back(std::string(event->kindName()));
        if (const auto* started = event->as<StartedEvent>())
            m_total += started->value;
    }
    Status handle(const CommandPtr& command, const Publisher& publisher) override
    {
        const auto* start = command->as<StartCommand>();
        if (!start)
            return makeUnexpected(testError(400));
        m_journal.add(m_id + " total before " + std::to_string(m_total));
        TRY(publisher(std::make_shared<const StartedEvent>(m_id, start->value)));
        m_journal.add(m_id + " total after " + std::to_string(m_total));
        if (start->value < 0)
            TRY(publisher(std::make_shared<const StartedEvent>("other", 100)));
        m_journal.add(m_id + " total at end " + std::to_string(m_total));
        return {};
    }
    const std::vector<std::string>& applied() const { return m_applied; }

private:
    std::string m_id;
    Journal& m_journal;
    int m_total = 0;
    std::vector<std::string> m_applied;
};

class AggregateTest : public ::testing::Test {
protected:
    AggregateTest()
    {
        m_dispatcher = std::make_shared<CommandDispatcher>(std::make_shared<LocalCommandBus>(), CommandHandlerMiddlewareList{});
        m_store = EventStore::create(std::make_shared<LocalEventBus>(), std::make_shared<InMemoryEventStorage>(),
                                     m_publishing, {}, [this](const Error& error) { m_errors.add(error.message); });
        m_builder = std::make_unique<DomainBuilder>(m_store, m_dispatcher);
    }
    void drain() { m_publishing->sync([] {}); }

    Journal m_journal;
    Journal m_errors;
    DispatchQueuePtr m_publishing = DispatchQueue::createSerial("test.publishing");
    CommandDispatcherPtr m_dispatcher;
    EventStorePtr m_store;
    std::unique_ptr<DomainBuilder> m_builder;
};

TEST_F(AggregateTest, EventSourcedAggregateIsRebuiltFromItsOwnEntitysEventsOnly)
{
    std::vector<std::shared_ptr<Counter>> made;
    m_builder
        ->registerAggregateFactory<Counter>([&](const std::string& id) {
            made.push_back(std::make_shared<Counter>(id, m_journal));
            return made.back();
        })
        .forCommand<StartCommand>();

    // Stored history: two events for "a" (one of a kind the aggregate does not sum), one for "b".
    m_store->publish(StartedEvent("a", 5));
    m_store->publish(StoppedEvent("a"));
    m_store->publish(StartedEvent("b", 50));
    drain();

    ASSERT_TRUE(m_dispatcher->perform(StartCommand("a", 2)));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->applied(), (Strings{"StartedEvent", "StoppedEvent", "StartedEvent"}));
    EXPECT_EQ(m_journal.entries(), (Strings{"a total before 5", "a total after 7", "a total at end 7"}));

    // A fresh entity starts from the factory's instance.
    ASSERT_TRUE(m_dispatcher->perform(StartCommand("fresh", 1)));
    EXPECT_EQ(m_journal.entries()[3], "fresh total before 0");
}

TEST_F(AggregateTest, EventAboutAnotherEntityIsPublishedButNotApplied)
{
    m_builder->registerAggregateFactory<Counter>([&](const std::string& id) { return std::make_shared<Counter>(id, m_journal); })
        .forCommand<StartCommand>();
    ASSERT_TRUE(m_dispatcher->perform(StartCommand("a", -1)));
    EXPECT_EQ(m_journal.entries(), (Strings{"a total before 0", "a total after -1", "a total at end -1"}));
    drain();
    EXPECT_EQ(m_store->loadEvents("other")->toVector().size(), 1u);
    EXPECT_EQ(m_store->loadEvents("a")->toVector().size(), 1u);
    // Each command rebuilds the aggregate: the next one sees the stored event.
    ASSERT_TRUE(m_dispatcher->perform(StartCommand("a", 3)));
    EXPECT_EQ(m_journal.entries()[3], "a total before -1");
}

TEST_F(AggregateTest, SecondFactoryForAKindReplacesTheFirst)
{
    Journal second;
    m_builder->registerAggregateFactory<Counter>([&](const std::string& id) { return std::make_shared<Counter>(id, m_journal); });
    m_builder->registerAggregateFactory<Counter>([&](const std::string& id) { return std::make_shared<Counter>(id, second); })
        .forCommand<StartCommand>();
    ASSERT_TRUE(m_dispatcher->perform(StartCommand("a", 1)));
    EXPECT_TRUE(m_journal.entries().empty());
    EXPECT_EQ(second.entries().size(), 3u);
}

// A data-sourced aggregate: a light that remembers how often it was switched.
class Light final : public DataSourcedAggregateOf<Light> {
public:
    static constexpr std::string_view kind = "Light";
    explicit Light(std::string id) : m_id(std::move(id)) {}
    std::string id() const override { return m_id; }
    Status handle(const CommandPtr& command, const Publisher& publisher) override
    {
        if (command->as<StopCommand>())
            return makeUnexpected(testError(409));
        ++switches;
        return publisher(std::make_shared<const StartedEvent>(m_id, switches));
    }
    int switches = 0;

private:
    std::string m_id;
};

TEST_F(AggregateTest, DataSourcedAggregateIsMadeThenFoundAndSavedOnlyAfterSuccess)
{
    auto lights = std::make_shared<InMemoryRepository<std::shared_ptr<Light>>>();
    int made = 0;
    m_builder
        ->registerAggregateFactory<Light>(
            [&](const std::string& id) {
                ++made;
                return std::make_shared<Light>(id);
            },
            lights)
        .forCommand<StartCommand>()
        .forCommand<StopCommand>();

    // A failing command on a new entity: made, but not saved.
    auto failed = m_dispatcher->perform(StopCommand("hall"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, 409);
    EXPECT_FALSE(*lights->find("hall"));

    ASSERT_TRUE(m_dispatcher->perform(StartCommand("hall")));
    ASSERT_TRUE(m_dispatcher->perform(StartCommand("hall")));
    EXPECT_EQ(made, 2);
    auto found = *lights->find("hall");
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)->switches, 2);
    drain();
    EXPECT_EQ(m_store->loadEvents("hall")->toVector().size(), 2u);
}

TEST_F(AggregateTest, UnregisteredKindFailsForBothStores)
{
    auto lights = std::make_shared<InMemoryRepository<std::shared_ptr<Light>>>();
    auto eventSourced = std::make_shared<EventSourcedAggregateStore>(m_store);
    auto dataSourced = std::make_shared<DataSourcedAggregateStore>(m_store);
    for (AggregateStorePtr store : {AggregateStorePtr(eventSourced), AggregateStorePtr(dataSourced)}) {
        auto loaded = store->load("Nobody", "x");
        ASSERT_FALSE(loaded);
        EXPECT_EQ(AggregateStoreError::unregisteredAggregateKind(loaded.error()), "Nobody");
    }
    // Through the dispatcher, the error reaches the performer unchanged.
    m_dispatcher->registerHandler<StartCommand>(std::make_shared<AggregateCommandHandler>(eventSourced, "Counter"));
    auto performed = m_dispatcher->perform(StartCommand("x"));
    ASSERT_FALSE(performed);
    EXPECT_EQ(AggregateStoreError::unregisteredAggregateKind(performed.error()), "Counter");
}

}  // namespace
}  // namespace cqrs::test
