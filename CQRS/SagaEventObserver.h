// The event observer that runs a saga and performs its commands through the domain's dispatcher.
#pragma once

#include "CQRS/CommandDispatcher.h"
#include "CQRS/EventObserver.h"
#include "CQRS/Saga.h"

namespace cqrs {

// Made by DomainBuilder::registerSaga. Runs where its observation runs.
class SagaEventObserver final : public EventObserver {
public:
    SagaEventObserver(CommandDispatcherPtr commandDispatcher, SagaPtr saga);

    // Runs the saga, then performs its commands one after another; the first failure stops the rest
    // and is the result. Commands already performed stay performed.
    Status handle(const EventPtr& event) override;

private:
    // Set once in the constructor.
    CommandDispatcherPtr m_commandDispatcher;
    SagaPtr m_saga;
};

}  // namespace cqrs
