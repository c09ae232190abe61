// One row of the offline-folders list: a drive, one of its subscriptions, the folder's size on disk and its
// state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "Common/Models/Drive.h"
#include "Common/Models/OfflineFolderState.h"
#include "Common/Models/SubscribedPath.h"
#include "Platform/Error.h"

// A value, fixed after construction; the drive is shared and read only.
class OfflineFoldersEntry {
public:
    static constexpr const char* kErrorDomain = "com.orvane.offlineFoldersEntry.coding";

    OfflineFoldersEntry(std::shared_ptr<const Drive> drive, SubscribedPath subscribedPath, std::int64_t size,
                        OfflineFolderState state);

    const Drive& drive() const { return *m_drive; }
    const std::shared_ptr<const Drive>& sharedDrive() const { return m_drive; }
    const SubscribedPath& subscribedPath() const { return m_subscribedPath; }
    std::int64_t size() const { return m_size; }
    OfflineFolderState state() const { return m_state; }

    // {"drive", "subscribedPath", "size", "state"}.
    Expected<nlohmann::json> encode() const;
    static Expected<OfflineFoldersEntry> decodeFrom(const nlohmann::json& json);

    // Equal when the drive ids are equal exactly and the subscribed paths are equal; size and state do
    // not count.
    bool operator==(const OfflineFoldersEntry& other) const;
    std::size_t hash() const;

private:
    // Set once in the constructor.
    std::shared_ptr<const Drive> m_drive;
    SubscribedPath m_subscribedPath;
    std::int64_t m_size;
    OfflineFolderState m_state;
};

template <>
struct std::hash<OfflineFoldersEntry> {
    std::size_t operator()(const OfflineFoldersEntry& entry) const noexcept { return entry.hash(); }
};
