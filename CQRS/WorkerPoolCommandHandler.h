// The command handler that hands commands to a worker pool.
#pragma once

#include "CQRS/CommandDispatcher.h"
#include "CQRS/CommandHandler.h"
#include "CQRS/WorkerPool.h"

namespace cqrs {

// Made by DomainBuilder::registerWorkerPool. Runs on the thread that performs the command. The
// dispatcher holds this handler (through its bus), so the handler holds the dispatcher weakly: a strong
// reference back would keep every domain alive after its host let it go. It is only ever called through
// that dispatcher, which is therefore alive during handle.
class WorkerPoolCommandHandler final : public CommandHandler {
public:
    WorkerPoolCommandHandler(WorkerPoolPtr workerPool, CommandDispatcherPtr commandDispatcher)
        : m_workerPool(std::move(workerPool)), m_commandDispatcher(std::move(commandDispatcher))
    {
    }

    // Never fails.
    Status handle(const CommandPtr& command) override
    {
        if (auto dispatcher = m_commandDispatcher.lock())
            m_workerPool->handle(command, dispatcher);
        return {};
    }

private:
    // Set once in the constructor.
    WorkerPoolPtr m_workerPool;
    std::weak_ptr<CommandDispatcher> m_commandDispatcher;
};

}  // namespace cqrs
