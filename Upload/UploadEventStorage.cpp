// Bounded in-memory storage of the upload domain's events.
#include "Upload/UploadEventStorage.h"

#include "Upload/UploadEvents.h"

namespace upload {
namespace {

// Filters incoming events by kind and appends the kept ones to a list per entity id, from which
// both loads and the count are answered.
bool isKept(const cqrs::Event& event)
{
    auto kind = event.kindName();
    return kind == UploadStartedEvent::kind || kind == UploadFailedEvent::kind || kind == UploadVersionMovedEvent::kind ||
           kind == UploadVersionRemovedEvent::kind || kind == ChunkedUploadStartedEvent::kind ||
           kind == ChunkedUploadSessionEstablishedEvent::kind || kind == ChunkedUploadSessionExpiredEvent::kind;
}

}  // namespace

Status UploadEventStorage::store(const cqrs::EventPtr& event)
{
    // Tested before the filter: the finish event itself is not stored, and erasing an id that has
    // no history does nothing.
    if (event->kindName() == UploadFinishedEvent::kind) {
        m_storageById.erase(event->entityId());
        return {};
    }
    if (isKept(*event))
        m_storageById[event->entityId()].push_back(event);
    return {};
}

Expected<cqrs::EventSequence> UploadEventStorage::load()
{
    std::vector<cqrs::EventPtr> all;
    // Arrival order holds within an entity; the unordered map gives no order between entities.
    for (const auto& [id, events] : m_storageById)
        all.insert(all.end(), events.begin(), events.end());
    return cqrs::EventSequence::of(std::move(all));
}

Expected<cqrs::EventSequence> UploadEventStorage::load(const std::string& id)
{
    // Unlike operator[], find adds no empty entry for an unknown id.
    auto found = m_storageById.find(id);
    if (found == m_storageById.end())
        return cqrs::EventSequence::of({});
    return cqrs::EventSequence::of(found->second);
}

std::size_t UploadEventStorage::storedEventCount() const
{
    std::size_t count = 0;
    for (const auto& [id, events] : m_storageById)
        count += events.size();
    return count;
}

}  // namespace upload
