// Keeping events in memory, in order and by entity id.
#include "CQRS/InMemoryEventStorage.h"

namespace cqrs {

Status InMemoryEventStorage::store(const EventPtr& event)
{
    m_storage.push_back(event);
    m_storageById[event->entityId()].push_back(event);
    return {};
}

Expected<EventSequence> InMemoryEventStorage::load() { return EventSequence::of(m_storage); }

Expected<EventSequence> InMemoryEventStorage::load(const std::string& id)
{
    auto it = m_storageById.find(id);
    if (it == m_storageById.end())
        return EventSequence::of({});
    return EventSequence::of(it->second);
}

}  // namespace cqrs
