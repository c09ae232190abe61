// The dispatcher's middleware chain in front of the bus.
#include "CQRS/CommandDispatcher.h"

namespace cqrs {

// Passes a command through the dispatcher-wide middleware by recursion on an index, then to the
// bus; per-handler middleware is wrapped around the handler at registration, so it runs after
// that.
CommandDispatcher::CommandDispatcher(CommandBusPtr bus, CommandHandlerMiddlewareList middleware)
    : m_bus(std::move(bus)), m_middleware(std::move(middleware))
{
}

Status CommandDispatcher::perform(const CommandPtr& command) const { return performFrom(0, command); }

Status CommandDispatcher::performFrom(std::size_t index, const CommandPtr& command) const
{
    // With two middlewares, indexes 0 and 1 call handle and index 2 reaches the bus; an empty list
    // goes there at once.
    if (index == m_middleware.size())
        return m_bus->perform(command);
    // The continuation holds a plain this, so a middleware that keeps a copy must not call it once
    // the dispatcher is gone.
    return m_middleware[index]->handle(
        command, [this, index](const CommandPtr& next) { return performFrom(index + 1, next); });
}

void CommandDispatcher::registerHandler(CommandHandlerPtr handler, std::string_view kind,
                                        const CommandHandlerMiddlewareList& middleware)
{
    m_bus->registerHandler(usingMiddleware(std::move(handler), middleware), kind);
}

}  // namespace cqrs
