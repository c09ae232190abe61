// Repositories (in-memory, type-erased, observable) and projectors applied to them.
#include <algorithm>

#include <gtest/gtest.h>

#include "CQRS/AnyRepository.h"
#include "CQRS/InMemoryRepository.h"
#include "CQRS/ObservableRepository.h"
#include "CQRS/ProjectorEventObserver.h"
#include "CQRSTestSupport.h"

namespace cqrs::test {
namespace {

using Strings = std::vector<std::string>;

// The defaulted comparison lets EXPECT_EQ check id and value together. Repository lookups here go
// by id alone.
struct Row {
    std::string id;
    int value = 0;
    bool operator==(const Row&) const = default;
};

using Rows = InMemoryRepository<Row>;

// Renders rows as "id=value" and sorts them, so expectations don't depend on the order findAll()
// answers in. It takes the Repository interface, so plain and type-erased repositories can both be
// described. findAll() must succeed, because its result is dereferenced without a check.
Strings describe(Repository<Row>& repository)
{
    Strings out;
    auto all = repository.findAll();
    for (const auto& row : *all)
        out.push_back(row.id + "=" + std::to_string(row.value));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(InMemoryRepository, SaveReplacesByIdAndRemoveIsIdempotent)
{
    Rows rows;
    ASSERT_TRUE(rows.save({"a", 1}));
    // The second save under "a" must replace the first. If it added a row, describe() would list
    // both "a=1" and "a=2".
    ASSERT_TRUE(rows.save({"a", 2}));
    ASSERT_TRUE(rows.save({"b", 3}));
    EXPECT_EQ(describe(rows), (Strings{"a=2", "b=3"}));
    // The first dereference unwraps the Expected, the second the optional inside it.
    EXPECT_EQ(**rows.find("a"), (Row{"a", 2}));
    // The stored row is {"a", 2}, so removing {"a", 0} shows that removal goes by id and ignores
    // the value.
    ASSERT_TRUE(rows.remove({"a", 0}));
    // A single dereference leaves the optional, so this checks that the row is absent, not that
    // the lookup failed.
    EXPECT_FALSE(*rows.find("a"));
    // Removing a row that is already gone still counts as success.
    EXPECT_TRUE(rows.remove({"a", 0}));
    EXPECT_EQ(describe(rows), (Strings{"b=3"}));
}

// A repository whose writes can be made to fail.
class FlakyRows final : public Repository<Row> {
public:
    // Reads go straight to the inner rows, so the contents can still be inspected while writes
    // fail.
    Expected<std::optional<Row>> find(const std::string& id) override { return m_inner.find(id); }
    Expected<std::vector<Row>> findAll() override { return m_inner.findAll(); }
    Status save(const Row& row) override
    {
        // The refusal comes before m_inner is touched, so a failed write leaves the stored rows as
        // they were.
        if (failWrites)
            return makeUnexpected(testError(13));
        return m_inner.save(row);
    }
    Status remove(const Row& row) override
    {
        if (failWrites)
            return makeUnexpected(testError(13));
        return m_inner.remove(row);
    }
    // Public so a test can flip it through its own pointer while a wrapper shares the same
    // repository.
    bool failWrites = false;

private:
    Rows m_inner;
};

// Writes each notification into a journal it doesn't own, so the Journal must outlive the
// observer. The tests declare the journal first, which makes it the last to be destroyed. The
// repository parameter has the wrapped type, FlakyRows, not the wrapper's.
struct NotingObserver {
    Journal* journal;
    std::string name;
    void didSaveEntity(FlakyRows&, const Row& row) { journal->add(name + " saved " + row.id); }
    void didRemoveEntity(FlakyRows&, const Row& row) { journal->add(name + " removed " + row.id); }
};

TEST(ObservableRepository, ObserversAreToldInOrderOnlyAfterSuccessfulWrites)
{
    Journal journal;
    auto inner = std::make_shared<FlakyRows>();
    auto wrapper = observable(inner);
    // Registration order matters: the expected journal has "first" before "second" for each write.
    wrapper->registerObserver(std::make_shared<NotingObserver>(NotingObserver{&journal, "first"}));
    wrapper->registerObserver(std::make_shared<NotingObserver>(NotingObserver{&journal, "second"}));

    ASSERT_TRUE(wrapper->save({"a", 1}));
    ASSERT_TRUE(wrapper->save({"a", 1}));  // an equal entity is still reported
    ASSERT_TRUE(wrapper->remove({"a", 1}));
    // The wrapper shares this object, so the change takes effect on its next write.
    inner->failWrites = true;
    auto failed = wrapper->save({"b", 2});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, 13);
    // Three successful writes reported to two observers give six entries. The failed save of "b"
    // adds none, and its error 13 reaches the caller unchanged.
    EXPECT_EQ(journal.entries(), (Strings{"first saved a", "second saved a", "first saved a", "second saved a",
                                          "first removed a", "second removed a"}));
}

TEST(ObservableRepository, EachWrapperHasItsOwnObservers)
{
    Journal journal;
    auto inner = std::make_shared<FlakyRows>();
    auto one = observable(inner);
    // Both wrappers write to the same rows but keep separate observer lists, so a save through
    // "two" isn't reported to the observer of "one".
    auto two = observable(inner);
    one->registerObserver(std::make_shared<NotingObserver>(NotingObserver{&journal, "one"}));
    ASSERT_TRUE(two->save({"a", 1}));
    EXPECT_TRUE(journal.entries().empty());
    // Reading back through the type-erased wrapper shows that the unreported save did reach the
    // shared rows.
    AnyRepository<Row> erased(two);
    EXPECT_EQ(describe(erased), (Strings{"a=1"}));
}

// Projects StartedEvent values onto rows. The matcher, when set, selects rows by value parity.
class ValueProjector final : public Projector<Row> {
public:
    // Without a matcher, the observer looks for the row with the event's entity id. With one, it
    // projects onto the stored rows the matcher accepts.
    std::optional<Matcher> matcher(const EventPtr&) override
    {
        if (!matchEven)
            return std::nullopt;
        return Matcher([](const EventPtr&, const Row& row) { return row.value % 2 == 0; });
    }
    Expected<std::optional<Row>> produce(const EventPtr& event) override
    {
        // Noted before the decision, so the journal also shows requests that yield no row.
        journal.add("produce " + event->entityId());
        // An empty optional is a success that creates nothing, which differs from an error.
        if (!produces)
            return std::optional<Row>();
        return std::optional<Row>(Row{event->entityId(), event->as<StartedEvent>()->value});
    }
    Expected<Projection<Row>> project(const EventPtr& event, const Row& row) override
    {
        journal.add("project " + row.id);
        // Also checked after the journal entry, so a failing projection still counts as attempted.
        if (failProject)
            return makeUnexpected(testError(21));
        return answer(event, row);
    }

    bool matchEven = false;
    bool produces = true;
    bool failProject = false;
    // The default leaves rows untouched. Tests replace it to choose the projection they need.
    std::function<Projection<Row>(const EventPtr&, const Row&)> answer = [](const EventPtr&, const Row&) {
        return Projection<Row>::noop();
    };
    Journal journal;
};

class ProjectorTest : public ::testing::Test {
protected:
    Status deliver(int value, std::string id = "a")
    {
        // The observer is built anew for each delivery, so it picks up whatever m_rows and
        // m_projector point to at that moment. Tests may therefore swap the repository between
        // deliveries.
        ProjectorEventObserver<Row> observer(std::make_shared<AnyRepository<Row>>(m_rows),
                                             std::make_shared<AnyProjector<Row>>(m_projector));
        return observer.handle(std::make_shared<const StartedEvent>(std::move(id), value));
    }

    std::shared_ptr<Rows> m_rows = std::make_shared<Rows>();
    std::shared_ptr<ValueProjector> m_projector = std::make_shared<ValueProjector>();
};

TEST_F(ProjectorTest, UnknownEntityIsProducedOrLeftAbsent)
{
    ASSERT_TRUE(deliver(5, "a"));
    // From here produce() is still asked but answers nothing, so "b" shows up in the journal and
    // not in the rows.
    m_projector->produces = false;
    ASSERT_TRUE(deliver(6, "b"));
    EXPECT_EQ(describe(*m_rows), (Strings{"a=5"}));
    EXPECT_EQ(m_projector->journal.entries(), (Strings{"produce a", "produce b"}));
}

TEST_F(ProjectorTest, KnownEntityGetsEachProjection)
{
    using P = Projection<Row>;
    // The rows start as a=1 and z=0 in each case. "z" is a bystander that no projection may
    // change. Replacing "a" with the id "new" must also drop the old row, hence "new=7" without
    // any "a".
    struct Case {
        const char* name;
        std::function<P(const EventPtr&, const Row&)> answer;
        Strings expected;
    };
    std::vector<Case> cases = {
        {"update", [](const EventPtr&, const Row& row) { return P::update({row.id, 99}); }, {"a=99", "z=0"}},
        {"replace with another id", [](const EventPtr&, const Row&) { return P::replace({"new", 7}); }, {"new=7", "z=0"}},
        {"noop", [](const EventPtr&, const Row&) { return P::noop(); }, {"a=1", "z=0"}},
        {"remove", [](const EventPtr&, const Row&) { return P::remove(); }, {"z=0"}},
    };
    for (auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh repository keeps the outcome of one case out of the next.
        m_rows = std::make_shared<Rows>();
        ASSERT_TRUE(m_rows->save({"a", 1}));
        ASSERT_TRUE(m_rows->save({"z", 0}));
        m_projector->answer = testCase.answer;
        ASSERT_TRUE(deliver(0, "a"));
        EXPECT_EQ(describe(*m_rows), testCase.expected);
    }
}

TEST_F(ProjectorTest, MatcherProjectsOntoExactlyTheAcceptedEntities)
{
    for (auto& row : {Row{"a", 2}, Row{"b", 3}, Row{"c", 4}})
        ASSERT_TRUE(m_rows->save(row));
    m_projector->matchEven = true;
    m_projector->answer = [](const EventPtr&, const Row& row) { return Projection<Row>::update({row.id, row.value * 10}); };
    // No stored row has the id "unrelated", yet nothing is produced for it: with a matcher set,
    // the event's own id doesn't select the row. Values 2 and 4 are even and become 20 and 40,
    // while 3 is skipped.
    ASSERT_TRUE(deliver(0, "unrelated"));
    EXPECT_EQ(describe(*m_rows), (Strings{"a=20", "b=3", "c=40"}));
    auto projected = m_projector->journal.entries();
    // Sorted because the order in which matching rows are visited isn't part of the expectation.
    std::sort(projected.begin(), projected.end());
    EXPECT_EQ(projected, (Strings{"project a", "project c"}));
}

TEST_F(ProjectorTest, ProjectorFailureIsTheObserversError)
{
    ASSERT_TRUE(m_rows->save({"a", 1}));
    m_projector->failProject = true;
    auto result = deliver(0, "a");
    ASSERT_FALSE(result);
    // The projector's own code comes back through handle(), and the row keeps its value.
    EXPECT_EQ(result.error().code, 21);
    EXPECT_EQ(describe(*m_rows), (Strings{"a=1"}));
}

}  // namespace
}  // namespace cqrs::test
