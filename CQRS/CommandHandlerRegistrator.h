// Binds one command handler to the command types it serves, each with its own middleware.
#pragma once

#include "CQRS/CommandDispatcher.h"
#include "CQRS/CommandHandler.h"

namespace cqrs {

// Returned by the domain builder's registrations. Thread-safety: as the dispatcher's registration.
class CommandHandlerRegistrator {
public:
    CommandHandlerRegistrator(CommandDispatcherPtr commandDispatcher, CommandHandlerPtr commandHandler);

    // Routes the commands of the kind to the handler behind the middleware; returns this registrator so
    // calls chain.
    CommandHandlerRegistrator& forCommand(std::string_view kind, const CommandHandlerMiddlewareList& middleware = {});
    template <CommandType C>
    CommandHandlerRegistrator& forCommand(const CommandHandlerMiddlewareList& middleware = {})
    {
        return forCommand(kindOf<C>(), middleware);
    }

    const CommandHandlerPtr& commandHandler() const { return m_commandHandler; }

private:
    // Set once in the constructor.
    CommandDispatcherPtr m_commandDispatcher;
    CommandHandlerPtr m_commandHandler;
};

}  // namespace cqrs
