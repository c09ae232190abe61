// Wrapping of command handlers in their per-handler middleware.
#include "CQRS/CommandHandler.h"

namespace cqrs {
namespace {

// One middleware in front of a handler (which may itself be a wrapper).
class CommandHandlerWithMiddleware final : public CommandHandler {
public:
    CommandHandlerWithMiddleware(CommandHandlerPtr handler, CommandHandlerMiddlewarePtr middleware)
        : m_handler(std::move(handler)), m_middleware(std::move(middleware))
    {
    }

    Status handle(const CommandPtr& command) override
    {
        return m_middleware->handle(command, [this](const CommandPtr& next) { return m_handler->handle(next); });
    }

private:
    // Set once in the constructor.
    CommandHandlerPtr m_handler;
    CommandHandlerMiddlewarePtr m_middleware;
};

}  // namespace

CommandHandlerPtr usingMiddleware(CommandHandlerPtr handler, const CommandHandlerMiddlewareList& middleware)
{
    for (auto it = middleware.rbegin(); it != middleware.rend(); ++it)
        handler = std::make_shared<CommandHandlerWithMiddleware>(std::move(handler), *it);
    return handler;
}

}  // namespace cqrs
