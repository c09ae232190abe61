// A command handler for long-running work that belongs to one entity at a time: at most one live worker
// per entity id, spawned on demand, handed every command for its entity, and retired when it reports
// completion. A worker may complete before its work ends (it then gets no further command); its later
// completions never retire the worker its entity has since got.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "CQRS/CommandDispatcher.h"
#include "CQRS/Worker.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace cqrs {

// Owner: the host and the registrators (shared); completions hold it weakly, so outstanding
// completions do nothing once it is gone. A live worker holds its publisher, and through it the
// dispatcher, the bus and this pool: a worker that never completes keeps the domain alive. Queue: "com.cqrs.workerPool.<UUID>" serialises every access
// to the worker map and every call of the spawner (host access through workers()/setWorkers() too).
// Thread-safe: all methods.
class WorkerPool : public std::enable_shared_from_this<WorkerPool> {
public:
    // Makes the worker for a command whose entity has none, or nothing to drop the command. Runs on the
    // pool's queue: it must not call back into the same pool synchronously.
    using Spawner = std::function<WorkerPtr(const CommandPtr&)>;
    using Workers = std::unordered_map<std::string, WorkerPtr>;

    static constexpr const char* kQueueLabelPrefix = "com.cqrs.workerPool.";

    static std::shared_ptr<WorkerPool> create(Spawner spawner);

    // Finds or spawns the entity's worker and calls its handle on the calling thread; a command for
    // which no worker is spawned is dropped. Never fails.
    void handle(const CommandPtr& command, const CommandDispatcherPtr& commandDispatcher);

    // The live workers by entity id.
    Workers workers() const;
    void setWorkers(Workers workers);
    const DispatchQueuePtr& syncQueue() const { return m_syncQueue; }

private:
    explicit WorkerPool(Spawner spawner);

    // Set once in the constructor.
    Spawner m_spawner;
    DispatchQueuePtr m_syncQueue;
    // Read and written only on m_syncQueue.
    Workers m_workers;
};

using WorkerPoolPtr = std::shared_ptr<WorkerPool>;

}  // namespace cqrs
