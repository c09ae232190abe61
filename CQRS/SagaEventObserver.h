// The event observer that runs a saga and performs its commands through the domain's dispatcher.
#pragma once

#include "CQRS/CommandDispatcher.h"
#include "CQRS/EventObserver.h"
#include "CQRS/Saga.h"

namespace cqrs {

// Made by DomainBuilder::registerSaga. Runs where its observation runs. Holds the dispatcher weakly:
// the dispatcher reaches the event store (through aggregate stores) and so this observer, and a strong
// reference back would keep every domain alive after its host let it go.
class SagaEventObserver final : public EventObserver {
public:
    static constexpr const char* kErrorDomain = "CQRSKit.SagaEventObserver";
    static constexpr int kDispatcherReleasedCode = 1;

    SagaEventObserver(const CommandDispatcherPtr& commandDispatcher, SagaPtr saga);

    // Runs the saga, then performs its commands one after another; the first failure stops the rest
    // and is the result. Commands already performed stay performed. An event delivered after the host
    // released the dispatcher fails with kDispatcherReleasedCode and runs nothing.
    Status handle(const EventPtr& event) override;

private:
    // Set once in the constructor.
    std::weak_ptr<CommandDispatcher> m_commandDispatcher;
    SagaPtr m_saga;
};

}  // namespace cqrs
