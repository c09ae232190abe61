// The handler of the commands of one or more kinds, and the wrapping of a handler in per-handler
// middleware.
#pragma once

#include <memory>
#include <vector>

#include "CQRS/Command.h"
#include "CQRS/CommandHandlerMiddleware.h"
#include "Platform/Error.h"

namespace cqrs {

// Implemented by hosts and by the framework (aggregates, worker pools). Called on the thread that
// performs the command; a handler may itself perform further commands through the same dispatcher.
class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual Status handle(const CommandPtr& command) = 0;
};

using CommandHandlerPtr = std::shared_ptr<CommandHandler>;

// The handler behind middleware w0 ... wk-1: w0 runs first, the handler last. An empty list gives the
// handler itself.
CommandHandlerPtr usingMiddleware(CommandHandlerPtr handler, const CommandHandlerMiddlewareList& middleware);

}  // namespace cqrs
