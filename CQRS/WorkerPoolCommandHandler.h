// The command handler that hands commands to a worker pool.
#pragma once

#include "CQRS/CommandDispatcher.h"
#include "CQRS/CommandHandler.h"
#include "CQRS/WorkerPool.h"

namespace cqrs {

// Made by DomainBuilder::registerWorkerPool. Runs on the thread that performs the command.
class WorkerPoolCommandHandler final : public CommandHandler {
public:
    WorkerPoolCommandHandler(WorkerPoolPtr workerPool, CommandDispatcherPtr commandDispatcher)
        : m_workerPool(std::move(workerPool)), m_commandDispatcher(std::move(commandDispatcher))
    {
    }

    // Never fails.
    Status handle(const CommandPtr& command) override
    {
        m_workerPool->handle(command, m_commandDispatcher);
        return {};
    }

private:
    // Set once in the constructor.
    WorkerPoolPtr m_workerPool;
    CommandDispatcherPtr m_commandDispatcher;
};

}  // namespace cqrs
