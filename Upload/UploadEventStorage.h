// The engine's event storage: events are kept in memory as values, like the framework's in-memory
// storage, but bounded per upload. Only the kinds that an aggregate's state depends on are kept (the
// start, failure, move and removal of an upload's version, the start and session of a chunked upload),
// and an upload's history is dropped when it finishes, so finished uploads and progress reports do not
// stay in memory for the life of the process. A finished upload that is enqueued again starts its
// attempts from 1.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "CQRS/EventStorage.h"

namespace upload {

// Called on the event store's storage queue only; no locks.
class UploadEventStorage final : public cqrs::EventStorage {
public:
    Status store(const cqrs::EventPtr& event) override;
    Expected<cqrs::EventSequence> load() override;
    Expected<cqrs::EventSequence> load(const std::string& id) override;

    // Events kept, over all entities; read by tests and the benchmark.
    std::size_t storedEventCount() const;

private:
    std::unordered_map<std::string, std::vector<cqrs::EventPtr>> m_storageById;
};

}  // namespace upload
