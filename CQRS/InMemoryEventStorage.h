// The event storage that keeps every event in memory for the life of the process (no limit, no
// eviction); it never encodes events, so every event type counts as registered.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "CQRS/EventStorage.h"
#include "CQRS/TransparentStringHash.h"

namespace cqrs {

// Owner: the host's EventStore. Thread-safety: called on the event store's storage queue; no locks.
class InMemoryEventStorage final : public EventStorage {
public:
    InMemoryEventStorage() = default;

    Status store(const EventPtr& event) override;
    // Copies of the lists: later stores do not change a sequence already returned.
    Expected<EventSequence> load() override;
    Expected<EventSequence> load(const std::string& id) override;

private:
    std::vector<EventPtr> m_storage;
    std::unordered_map<std::string, std::vector<EventPtr>, TransparentStringHash, std::equal_to<>> m_storageById;
};

}  // namespace cqrs
