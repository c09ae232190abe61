// Handling a command through an aggregate.
#include "CQRS/AggregateCommandHandler.h"

namespace cqrs {

AggregateCommandHandler::AggregateCommandHandler(AggregateStorePtr aggregateStore, std::string aggregateKind)
    : m_aggregateStore(std::move(aggregateStore)), m_aggregateKind(std::move(aggregateKind))
{
}

Status AggregateCommandHandler::handle(const CommandPtr& command)
{
    auto id = command->entityId();
    auto aggregate = TRY(m_aggregateStore->load(m_aggregateKind, id));
    TRY(aggregate->handle(command, [&](const EventPtr& event) {
        return m_aggregateStore->distribute(event, *aggregate, command);
    }));
    return m_aggregateStore->save(aggregate, id);
}

}  // namespace cqrs
