// Binding of a handler to command kinds.
#include "CQRS/CommandHandlerRegistrator.h"

namespace cqrs {

// Registers one handler through the dispatcher once for each kind named, so the kinds share the
// handler object while each gets its own middleware.
CommandHandlerRegistrator::CommandHandlerRegistrator(CommandDispatcherPtr commandDispatcher,
                                                     CommandHandlerPtr commandHandler)
    : m_commandDispatcher(std::move(commandDispatcher)), m_commandHandler(std::move(commandHandler))
{
}

CommandHandlerRegistrator& CommandHandlerRegistrator::forCommand(std::string_view kind,
                                                                 const CommandHandlerMiddlewareList& middleware)
{
    // The handler is passed as a copy, not moved, because a chained forCommand registers it again.
    m_commandDispatcher->registerHandler(m_commandHandler, kind, middleware);
    return *this;
}

}  // namespace cqrs
