// Routing of commands by kind.
#include "CQRS/LocalCommandBus.h"

#include "CQRS/CommandBusError.h"

namespace cqrs {

// Keeps handlers in a map by kind; registering a kind again replaces its handler, and perform
// returns the handler's own result unchanged.
void LocalCommandBus::registerHandler(CommandHandlerPtr handler, std::string_view kind)
{
    MutexLock lock(m_mutex);
    m_handlers.insert_or_assign(std::string(kind), std::move(handler));
}

Status LocalCommandBus::perform(const CommandPtr& command)
{
    // Copied out under the lock so that the handler can use this bus again while m_mutex is free.
    CommandHandlerPtr handler;
    {
        MutexLock lock(m_mutex);
        auto it = m_handlers.find(command->kindName());
        if (it == m_handlers.end())
            return makeUnexpected(CommandBusError::makeUnhandledCommand(std::string(command->kindName())));
        handler = it->second;
    }
    return handler->handle(command);
}

}  // namespace cqrs
