// Running a saga's commands in order.
#include "CQRS/SagaEventObserver.h"

namespace cqrs {

// Turns one event into commands: handle locks the dispatcher, runs the saga, then performs the
// returned commands in turn.
SagaEventObserver::SagaEventObserver(const CommandDispatcherPtr& commandDispatcher, SagaPtr saga)
    : m_commandDispatcher(commandDispatcher), m_saga(std::move(saga))
{
}

Status SagaEventObserver::handle(const EventPtr& event)
{
    // This strong reference lasts until handle returns, so the dispatcher cannot be destroyed
    // between two commands.
    auto dispatcher = m_commandDispatcher.lock();
    if (!dispatcher)
        return makeUnexpected(Error::make(kErrorDomain, kDispatcherReleasedCode,
                                          "saga not run for " + std::string(event->kindName()) +
                                              ": the command dispatcher was released"));
    auto commands = TRY(m_saga->run(event));
    for (const auto& command : commands)
        TRY(dispatcher->perform(command));
    return {};
}

}  // namespace cqrs
