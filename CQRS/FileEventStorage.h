// The event storage that appends every event as one line of JSON to an event file and reads the file
// back lazily, so events survive a restart. A record is {"kind": <kind>, "event": <base64 of the event's
// own JSON>} followed by one line feed; the file is only ever appended to.
//
// A line torn by a crash while it was written is skipped (with a log entry) when the file is read, and
// the next append first ends the torn line, so it never swallows the next event.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "CQRS/EventStorage.h"
#include "CQRS/TransparentStringHash.h"
#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/Mutex.h"

namespace cqrs {

// Errors of the file storage.
struct FileEventStorageError {
    static constexpr const char* kDomain = "CQRSKit.FileEventStorageError";
    enum Code : int { unregisteredEncoder = 0 };
    static constexpr const char* kKindKey = "kind";

    // An event of a kind that was never registered cannot be stored.
    static Error makeUnregisteredEncoder(std::string kind);
};

// Owner: the host's EventStore. Thread-safety: store and load are called on the event store's storage
// queue; registrations may come from any thread (the coder tables are guarded by m_mutex). Sequences
// returned by load read the file on whatever thread iterates them and see lines appended meanwhile.
class FileEventStorage final : public EventStorage {
public:
    // Nothing is touched until the first store. logger: where unreadable lines are reported; null for
    // the shared logger.
    explicit FileEventStorage(std::filesystem::path fileURL, std::shared_ptr<Logger> logger = nullptr);

    using EventStorage::isRegistered;
    using EventStorage::registerEvent;
    // True once registerEvent was called for the type's kind.
    bool isRegistered(const EventType& type) const override;
    // Sets the encoder and decoder of the type's kind (replacing earlier ones).
    void registerEvent(const EventType& type) override;

    // Appends one record; fails with FileEventStorageError::unregisteredEncoder (file untouched), with
    // an encoding error, or with the system's error.
    Status store(const EventPtr& event) override;
    // Lazy sequences: nothing is read until iterated. A missing file reads as empty.
    Expected<EventSequence> load() override;
    Expected<EventSequence> load(const std::string& id) override;

    const std::filesystem::path& fileURL() const { return m_fileURL; }

private:
    using CoderMap = std::unordered_map<std::string, EventType, TransparentStringHash, std::equal_to<>>;

    Expected<EventSequence> eventsSequence(std::optional<std::string> id) const;
    std::shared_ptr<const CoderMap> coders() const;

    // Set once in the constructor.
    std::filesystem::path m_fileURL;
    std::shared_ptr<Logger> m_logger;
    // Guarded by m_mutex. Replaced whole on registration, so a sequence keeps the table it started with.
    mutable Mutex m_mutex;
    std::shared_ptr<const CoderMap> m_coders GUARDED_BY(m_mutex);
};

}  // namespace cqrs
