// The command handler that drives one aggregate kind: load, handle, save.
#pragma once

#include <string>

#include "CQRS/AggregateStore.h"
#include "CQRS/CommandHandler.h"

namespace cqrs {

// Made by the domain builder's aggregate registrations. Runs on the thread that performs the command.
class AggregateCommandHandler final : public CommandHandler {
public:
    AggregateCommandHandler(AggregateStorePtr aggregateStore, std::string aggregateKind);

    // The first failure ends the sequence and is the result; events already distributed stay
    // published (there is no rollback).
    Status handle(const CommandPtr& command) override;

private:
    // Set once in the constructor.
    AggregateStorePtr m_aggregateStore;
    std::string m_aggregateKind;
};

}  // namespace cqrs
