// Keeping one worker per entity and retiring it on completion.
#include "CQRS/WorkerPool.h"

#include "Platform/Identifiers/UUIDString.h"

namespace cqrs {
namespace {

// Compares ownership, not addresses: a retired worker's address may have been given to a new one.
bool sameWorker(const WorkerPtr& worker, const std::weak_ptr<Worker>& other)
{
    return !worker.owner_before(other) && !other.owner_before(worker);
}

}  // namespace

std::shared_ptr<WorkerPool> WorkerPool::create(Spawner spawner)
{
    return std::shared_ptr<WorkerPool>(new WorkerPool(std::move(spawner)));
}

WorkerPool::WorkerPool(Spawner spawner)
    : m_spawner(std::move(spawner)), m_syncQueue(DispatchQueue::createSerial(kQueueLabelPrefix + makeUUIDString()))
{
}

void WorkerPool::handle(const CommandPtr& command, const CommandDispatcherPtr& commandDispatcher)
{
    auto entityId = command->entityId();
    WorkerPtr worker;
    m_syncQueue->sync([&] {
        auto it = m_workers.find(entityId);
        if (it == m_workers.end()) {
            if (auto spawned = m_spawner(command))
                it = m_workers.emplace(entityId, std::move(spawned)).first;
        }
        if (it != m_workers.end())
            worker = it->second;
    });
    if (!worker)
        return;

    auto publisher = [commandDispatcher](const CommandPtr& next) { return commandDispatcher->perform(next); };
    // The completion retires the worker it was handed with, not whichever worker the entity has by then:
    // a worker that left early (an aborted chunk) may complete after its entity got a new one.
    auto completion = [weakPool = weak_from_this(), command, weakWorker = std::weak_ptr<Worker>(worker)](WorkerResult) {
        auto pool = weakPool.lock();
        if (!pool)
            return;
        pool->m_syncQueue->async([weakPool, weakWorker, entityId = command->entityId()] {
            if (auto pool = weakPool.lock()) {
                // The retired worker is released outside the map, after the erase.
                WorkerPtr retired;
                if (auto it = pool->m_workers.find(entityId); it != pool->m_workers.end() && sameWorker(it->second, weakWorker)) {
                    retired = std::move(it->second);
                    pool->m_workers.erase(it);
                }
            }
        });
    };
    worker->handle(command, std::move(publisher), std::move(completion));
}

WorkerPool::Workers WorkerPool::workers() const
{
    Workers copy;
    m_syncQueue->sync([&] { copy = m_workers; });
    return copy;
}

void WorkerPool::setWorkers(Workers workers)
{
    m_syncQueue->sync([&] { m_workers.swap(workers); });
}

}  // namespace cqrs
