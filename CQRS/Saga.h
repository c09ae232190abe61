// A saga turns an event into the commands that follow from it.
#pragma once

#include <memory>
#include <vector>

#include "CQRS/Command.h"
#include "CQRS/Event.h"
#include "Platform/Error.h"

namespace cqrs {

// Implemented by hosts. Runs where its observation runs (its registration's queue, or the publishing
// queue).
class Saga {
public:
    virtual ~Saga() = default;
    // The commands to perform, in order; may be empty.
    virtual Expected<std::vector<CommandPtr>> run(const EventPtr& event) = 0;
};

using SagaPtr = std::shared_ptr<Saga>;

}  // namespace cqrs
