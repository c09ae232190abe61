// Running a saga's commands in order.
#include "CQRS/SagaEventObserver.h"

namespace cqrs {

SagaEventObserver::SagaEventObserver(CommandDispatcherPtr commandDispatcher, SagaPtr saga)
    : m_commandDispatcher(std::move(commandDispatcher)), m_saga(std::move(saga))
{
}

Status SagaEventObserver::handle(const EventPtr& event)
{
    auto commands = TRY(m_saga->run(event));
    for (const auto& command : commands)
        TRY(m_commandDispatcher->perform(command));
    return {};
}

}  // namespace cqrs
