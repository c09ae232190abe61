// A worker does the long-running work of one entity at a time for a worker pool.
#pragma once

#include <functional>
#include <memory>

#include "CQRS/Command.h"
#include "Platform/Error.h"

namespace cqrs {

// The outcome a worker reports when it is done: success, or failure carrying an error. Both retire the
// worker alike.
using WorkerResult = Status;

// Implemented by hosts. handle is called on the thread that performed the command; the worker may keep
// both callbacks and call them later from any thread.
class Worker {
public:
    // Performs a further command through the domain's dispatcher (with all its middleware); fails with
    // the dispatcher's error.
    using Publisher = std::function<Status(const CommandPtr&)>;
    // Retires the worker from its pool.
    using Completion = std::function<void(WorkerResult)>;

    virtual ~Worker() = default;
    // Called once per command for the worker's entity while it is live.
    virtual void handle(const CommandPtr& command, Publisher publisher, Completion completion) = 0;
};

using WorkerPtr = std::shared_ptr<Worker>;

}  // namespace cqrs
