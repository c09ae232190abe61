// A step in front of a command handler (or of the whole bus, for dispatcher-wide middleware): it sees
// every command on its way and decides whether, and with which command, the chain goes on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CQRS/Command.h"
#include "Platform/Error.h"

namespace cqrs {

// Implemented by hosts. Called on the thread that performs the command.
class CommandHandlerMiddleware {
public:
    // Continues the chain with the command given; fails with the error of the rest of the chain.
    using Next = std::function<Status(const CommandPtr&)>;

    virtual ~CommandHandlerMiddleware() = default;
    // Calls next to pass the command (or another) on; not calling it drops the command without error.
    // Errors of next pass back through unless the middleware handles them itself.
    virtual Status handle(const CommandPtr& command, const Next& next) = 0;
};

using CommandHandlerMiddlewarePtr = std::shared_ptr<CommandHandlerMiddleware>;
using CommandHandlerMiddlewareList = std::vector<CommandHandlerMiddlewarePtr>;

}  // namespace cqrs
