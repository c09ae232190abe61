// Routes a command to the one handler registered for its kind.
#pragma once

#include <string_view>

#include "CQRS/Command.h"
#include "CQRS/CommandHandler.h"
#include "Platform/Error.h"

namespace cqrs {

class CommandBus {
public:
    virtual ~CommandBus() = default;

    // Makes the handler the one for the kind; an earlier handler for that kind is replaced.
    virtual void registerHandler(CommandHandlerPtr handler, std::string_view kind) = 0;
    template <CommandType C>
    void registerHandler(CommandHandlerPtr handler)
    {
        registerHandler(std::move(handler), kindOf<C>());
    }

    // Calls the handler of the command's own kind on the caller's thread and returns its result; a
    // command whose kind has no handler is ignored and succeeds.
    virtual Status perform(const CommandPtr& command) = 0;
};

using CommandBusPtr = std::shared_ptr<CommandBus>;

}  // namespace cqrs
