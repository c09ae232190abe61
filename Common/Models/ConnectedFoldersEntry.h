// One row of a drive's connected folders: the drive, the folder pair and the size of the local folder.
// Rows meet by the drive's identifier and the folder pair (paths ignoring case), never by the size, so a
// folder whose size changed stays the same row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "Common/Models/ConnectedFolder.h"
#include "Common/Models/Drive.h"
#include "Platform/Error.h"

// A value, fixed after construction.
class ConnectedFoldersEntry {
public:
    static constexpr const char* kErrorDomain = "com.orvane.connectedFoldersEntry.coding";

    ConnectedFoldersEntry(std::shared_ptr<const Drive> drive, ConnectedFolder connectedFolder, std::int64_t size);

    const Drive& drive() const { return *m_drive; }
    const std::shared_ptr<const Drive>& sharedDrive() const { return m_drive; }
    const ConnectedFolder& connectedFolder() const { return m_connectedFolder; }
    std::int64_t size() const { return m_size; }

    bool operator==(const ConnectedFoldersEntry& other) const;
    std::size_t hash() const;

    // {"drive", "connectedFolder", "size"}; all three are required when read, other keys ignored.
    Expected<nlohmann::json> encode() const;
    static Expected<ConnectedFoldersEntry> decodeFrom(const nlohmann::json& json);

private:
    std::shared_ptr<const Drive> m_drive;
    ConnectedFolder m_connectedFolder;
    std::int64_t m_size = 0;
};

template <>
struct std::hash<ConnectedFoldersEntry> {
    std::size_t operator()(const ConnectedFoldersEntry& entry) const noexcept { return entry.hash(); }
};
