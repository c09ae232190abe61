// Worker pools: one live worker per entity id, spawned on demand and retired on completion.
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "CQRS/DomainBuilder.h"
#include "CQRS/InMemoryEventStorage.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRS/LocalEventBus.h"
#include "CQRS/WorkerPool.h"
#include "CQRSTestSupport.h"

namespace cqrs::test {
namespace {

using Strings = std::vector<std::string>;

// A worker that keeps its callbacks so the test decides when it publishes or completes.
class HeldWorker final : public Worker {
public:
    // In the initialiser, the name in parentheses is the parameter and the one outside is the
    // member.
    explicit HeldWorker(std::string entity) : entity(std::move(entity)) {}
    void handle(const CommandPtr& command, Publisher publisher, Completion completion) override
    {
        std::lock_guard lock(m_mutex);
        ++received;
        // A later command overwrites the callbacks of the earlier one, so complete() and publish()
        // use those of the latest command.
        m_publisher = std::move(publisher);
        m_completion = std::move(completion);
    }
    void complete(WorkerResult result)
    {
        Completion completion;
        {
            std::lock_guard lock(m_mutex);
            // Copied under the lock and called outside it, so a completion that comes back into
            // this worker can't deadlock on m_mutex. Copying instead of moving keeps the callback
            // usable, which lets a test complete the same worker twice.
            completion = m_completion;
        }
        completion(std::move(result));
    }
    // Needs a command to have been handled first, since that is where the publisher comes from. It
    // returns the status of the published command to the caller.
    Status publish(CommandPtr command)
    {
        Publisher publisher;
        {
            std::lock_guard lock(m_mutex);
            publisher = m_publisher;
        }
        return publisher(command);
    }

    const std::string entity;
    int received = 0;  // guarded by m_mutex

private:
    std::mutex m_mutex;
    Publisher m_publisher;
    Completion m_completion;
};

class WorkerPoolTest : public ::testing::Test {
protected:
    WorkerPoolTest()
    {
        // The spawner captures the fixture and records its calls under m_mutex, because commands
        // may arrive from several threads. The request is noted before a refusal is decided, so
        // m_spawnAsked also counts the requests answered with nullptr.
        m_pool = WorkerPool::create([this](const CommandPtr& command) -> WorkerPtr {
            std::lock_guard lock(m_mutex);
            m_spawnAsked.push_back(command->entityId());
            if (m_refuse.contains(command->entityId()))
                return nullptr;
            auto worker = std::make_shared<HeldWorker>(command->entityId());
            m_spawned.push_back(worker);
            return worker;
        });
    }

    // Hands the command to the pool directly, without going through the command bus. Tests inspect
    // spawned() right afterwards, so they rely on the worker having been spawned and given the
    // command by the time handle() returns.
    void perform(const std::string& id) { m_pool->handle(std::make_shared<const StartCommand>(id), m_dispatcher); }
    // The pool's queue is serial: once a no-op has run there, earlier removals have run too.
    void drainPool() { m_pool->syncQueue()->sync([] {}); }
    // Returns a copy, so callers can walk the list without holding the lock. The copy also keeps
    // workers alive after the pool has retired them.
    std::vector<std::shared_ptr<HeldWorker>> spawned()
    {
        std::lock_guard lock(m_mutex);
        return m_spawned;
    }

    CommandDispatcherPtr m_dispatcher =
        std::make_shared<CommandDispatcher>(std::make_shared<LocalCommandBus>(), CommandHandlerMiddlewareList{});
    std::shared_ptr<WorkerPool> m_pool;
    std::mutex m_mutex;
    Strings m_spawnAsked;
    // Entity ids for which the spawner gives no worker.
    std::set<std::string> m_refuse;
    std::vector<std::shared_ptr<HeldWorker>> m_spawned;
};

TEST_F(WorkerPoolTest, ConcurrentCommandsKeepOneLiveWorkerPerEntity)
{
    constexpr int kThreads = 8;
    constexpr int kCommandsPerThread = 60;
    const Strings ids = {"a", "b", "c"};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCommandsPerThread; ++i)
                perform(ids[(t + i) % ids.size()]);
        });
    // The joins must come before the counts are read, because the loop below reads received
    // without the worker's lock.
    for (auto& thread : threads)
        thread.join();

    auto workers = spawned();
    // 8 threads with 60 commands each make 480 commands, yet only three workers may exist. The set
    // of entities rules out two workers for one id, and the total shows that no command was lost.
    ASSERT_EQ(workers.size(), ids.size());
    int total = 0;
    std::set<std::string> entities;
    for (const auto& worker : workers) {
        entities.insert(worker->entity);
        total += worker->received;
    }
    EXPECT_EQ(entities, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(total, kThreads * kCommandsPerThread);
    EXPECT_EQ(m_pool->workers().size(), ids.size());
}

TEST_F(WorkerPoolTest, CompletionRetiresWorkerSoTheNextCommandSpawnsAnother)
{
    // Success and failure must retire the worker alike.
    for (WorkerResult result : {WorkerResult{}, WorkerResult{makeUnexpected(testError(1))}}) {
        SCOPED_TRACE(result ? "success" : "failure");
        // Both passes share one fixture and its spawn list, so counts are taken relative to this
        // size.
        auto before = spawned().size();
        perform("a");
        perform("a");
        // The second command went to the live worker instead of spawning another.
        ASSERT_EQ(spawned().size(), before + 1);
        auto first = spawned().back();
        EXPECT_EQ(first->received, 2);

        // Completed on another thread, as a transfer would.
        std::thread([&] { first->complete(result); }).join();
        drainPool();
        EXPECT_TRUE(m_pool->workers().empty());
        perform("a");
        ASSERT_EQ(spawned().size(), before + 2);
        EXPECT_NE(spawned().back(), first);
        // Still 2: the command after retirement went to the new worker alone.
        EXPECT_EQ(first->received, 2);
        // Retires the second worker too, so the next pass starts with an empty pool.
        spawned().back()->complete({});
        drainPool();
    }
}

// A worker that completed early (an aborted chunk retires itself at once) completes again when its work
// ends; by then its entity may have a new worker, which that late completion leaves in place.
TEST_F(WorkerPoolTest, ALateCompletionLeavesTheEntitysNewWorkerInPlace)
{
    perform("a");
    auto first = spawned().back();
    first->complete({});
    drainPool();
    perform("a");
    ASSERT_EQ(spawned().size(), 2u);
    auto second = spawned().back();
    // The entity "a" now belongs to the second worker. Retirement that went by entity id alone
    // would remove it here.
    first->complete({});
    drainPool();
    auto workers = m_pool->workers();
    ASSERT_EQ(workers.size(), 1u);
    EXPECT_EQ(workers.at("a"), second);
    perform("a");
    // The second worker still receives commands, and the unchanged spawn count shows that it
    // wasn't replaced.
    EXPECT_EQ(second->received, 2);
    EXPECT_EQ(spawned().size(), 2u);
    second->complete({});
    drainPool();
    EXPECT_TRUE(m_pool->workers().empty());
}

TEST_F(WorkerPoolTest, SpawnerThatGivesNothingDropsTheCommandAndIsAskedAgain)
{
    m_refuse.insert("x");
    perform("x");
    perform("x");
    // Asked twice for two commands, so a refusal isn't remembered and a later request could still
    // succeed.
    EXPECT_EQ(m_spawnAsked, (Strings{"x", "x"}));
    EXPECT_TRUE(m_pool->workers().empty());
}

TEST_F(WorkerPoolTest, CompletionAfterThePoolIsReleasedDoesNothing)
{
    perform("a");
    auto worker = spawned().front();
    std::weak_ptr<WorkerPool> weakPool = m_pool;
    m_pool.reset();
    // The test still holds the worker, and the worker holds its callbacks, so expiry here shows
    // that none of them owns the pool.
    EXPECT_TRUE(weakPool.expired());
    worker->complete({});  // must neither crash nor resurrect the pool
    EXPECT_TRUE(weakPool.expired());
}

TEST_F(WorkerPoolTest, HostCanReadAndReplaceTheWorkers)
{
    perform("a");
    auto replacement = std::make_shared<HeldWorker>("b");
    // The map is keyed by entity id, so the command for "b" finds the replacement without asking
    // the spawner. The spawn count stays at 1, from "a".
    m_pool->setWorkers({{"b", replacement}});
    perform("b");
    EXPECT_EQ(replacement->received, 1);
    EXPECT_EQ(spawned().size(), 1u);
}

TEST(WorkerPool, EveryPoolHasItsOwnLabelledQueue)
{
    auto one = WorkerPool::create([](const CommandPtr&) { return WorkerPtr(); });
    auto two = WorkerPool::create([](const CommandPtr&) { return WorkerPtr(); });
    for (const auto& pool : {one, two}) {
        const auto& label = pool->syncQueue()->label();
        // rfind() with position 0 can only match at the start of the label, so this is a prefix
        // check.
        ASSERT_EQ(label.rfind(WorkerPool::kQueueLabelPrefix, 0), 0u) << label;
        auto uuid = label.substr(std::string(WorkerPool::kQueueLabelPrefix).size());
        // 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12, joined by four hyphens, give 36
        // characters. The hyphens fall at indexes 8, 13, 18 and 23, and letters must be upper
        // case.
        ASSERT_EQ(uuid.size(), 36u);
        for (std::size_t i = 0; i < uuid.size(); ++i) {
            if (i == 8 || i == 13 || i == 18 || i == 23)
                EXPECT_EQ(uuid[i], '-');
            else
                EXPECT_TRUE(std::isdigit(uuid[i]) || (uuid[i] >= 'A' && uuid[i] <= 'F')) << uuid;
        }
    }
    EXPECT_NE(one->syncQueue()->label(), two->syncQueue()->label());
}

TEST(WorkerPool, CommandsAWorkerPublishesPassThroughTheDispatcherMiddleware)
{
    Journal journal;
    auto dispatcher = std::make_shared<CommandDispatcher>(std::make_shared<LocalCommandBus>(),
                                                          CommandHandlerMiddlewareList{journalingMiddleware(journal, "mw")});
    auto store = EventStore::create(std::make_shared<LocalEventBus>(), std::make_shared<InMemoryEventStorage>(),
                                    DispatchQueue::createSerial("test.publishing"));
    DomainBuilder builder(store, dispatcher);
    // Filled in by the spawner when the first command arrives, so the test can publish through the
    // worker afterwards.
    std::shared_ptr<HeldWorker> worker;
    auto pool = WorkerPool::create([&](const CommandPtr& command) {
        worker = std::make_shared<HeldWorker>(command->entityId());
        return worker;
    });
    builder.registerWorkerPool(pool).forCommand<StartCommand>();
    // Fails on purpose: the distinctive code 77 shows whether the handler's status travels back to
    // the publishing worker.
    builder.registerHandler(std::make_shared<FunctionCommandHandler>([&](const CommandPtr& command) -> Status {
        journal.add("stop " + command->entityId());
        return makeUnexpected(testError(77));
    })).forCommand<StopCommand>();

    ASSERT_TRUE(dispatcher->perform(StartCommand("a")));
    ASSERT_TRUE(worker);
    // Publishes through the publisher the worker received with StartCommand, not through the
    // dispatcher held by the test.
    auto published = worker->publish(std::make_shared<const StopCommand>("a"));
    ASSERT_FALSE(published);
    EXPECT_EQ(published.error().code, 77);
    // The first "mw" belongs to StartCommand and the second to the published StopCommand, which
    // passes the middleware before its handler runs.
    EXPECT_EQ(journal.entries(), (Strings{"mw", "mw", "stop a"}));
    // A live worker's publisher keeps the domain alive until the worker completes.
    worker->complete({});
    // Waits until the retirement has run on the pool's queue, before the locals it may involve are
    // destroyed.
    pool->syncQueue()->sync([] {});
}

}  // namespace
}  // namespace cqrs::test
