// One JSON file per name in a folder ("<name>.json"), read and written on the store's own serial queue;
// the store remembers the last object it loaded or saved and answers later loads of the same kind from
// memory. Files are replaced whole (temporary file, then rename), so a reader in any process sees the old
// or the new file, never a part of one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: all methods run synchronously on serialQueue ("com.orvane.storage.serialQueue"; each
// instance has its own). They must not be called from a task already running on that queue.
class OVStorage {
public:
    // Tells whether a decoded value is of the kind the caller wants.
    using Kind = std::function<bool(const nlohmann::json&)>;

    OVStorage(std::filesystem::path folder);

    // The remembered object when it is of the wanted kind (whatever name it came from); else the file's
    // decoded object when it is of that kind (then remembered). No file: none, silently. A file that does
    // not decode to that kind: logs "Cannot decode application settings" and answers none.
    std::optional<nlohmann::json> load(const std::string& name, const Kind& kind);
    // Writes the object compactly; on success remembers it. Failure: logs "Cannot read application
    // settings" and keeps what was remembered. Answers whether the file was written.
    bool save(const nlohmann::json& object, const std::string& name);

    const std::filesystem::path& settingsURL() const { return m_folder; }
    const DispatchQueuePtr& serialQueue() const { return m_serialQueue; }

private:
    // Set once in the constructor.
    const std::filesystem::path m_folder;
    const DispatchQueuePtr m_serialQueue;
    // Only used on m_serialQueue.
    std::optional<nlohmann::json> m_lastLoadedObject;
};
