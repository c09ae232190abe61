// The entry point for performing commands: runs the dispatcher-wide middleware, then the bus.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "CQRS/CommandBus.h"
#include "CQRS/CommandHandlerMiddleware.h"

namespace cqrs {

// Owner: the host, shared with registrators, worker pools and sagas. Thread-safe: perform may be called
// from any thread and re-entered from handlers; everything runs on the calling thread.
class CommandDispatcher {
public:
    CommandDispatcher(CommandBusPtr bus, CommandHandlerMiddlewareList middleware);

    // Middleware m0 ... mn-1 in order, then the bus; fails with the first error raised on the way.
    Status perform(const CommandPtr& command) const;
    template <CommandType C>
    Status perform(C command) const
    {
        return perform(std::make_shared<const C>(std::move(command)));
    }

    // Registers the handler, behind its own middleware, on the bus for the kind.
    void registerHandler(CommandHandlerPtr handler, std::string_view kind,
                         const CommandHandlerMiddlewareList& middleware = {});
    template <CommandType C>
    void registerHandler(CommandHandlerPtr handler, const CommandHandlerMiddlewareList& middleware = {})
    {
        registerHandler(std::move(handler), kindOf<C>(), middleware);
    }

    const CommandBusPtr& bus() const { return m_bus; }

private:
    Status performFrom(std::size_t index, const CommandPtr& command) const;

    // Set once in the constructor.
    CommandBusPtr m_bus;
    CommandHandlerMiddlewareList m_middleware;
};

using CommandDispatcherPtr = std::shared_ptr<CommandDispatcher>;

}  // namespace cqrs
