// One cloud file or folder as the file-system daemon knows it from a listing: path, the cloud's
// identifiers, uploader, dates, size, and the file attributes reported to the operating system. Items
// compare and hash by path without regard to case, so they fit the case-insensitive collections.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

#include "Platform/Dispatch/Mutex.h"

enum class FileSystemItemType : int {
    file = 0,
    folder = 1,
};
// None for any integer other than 0 or 1.
std::optional<FileSystemItemType> fileSystemItemTypeFromRawValue(int rawValue);

// The attributes reported for an item: dates, permissions, file type (S_IFDIR or S_IFREG) and size.
struct FileSystemItemAttributes {
    std::optional<std::chrono::system_clock::time_point> creationDate;
    std::optional<std::chrono::system_clock::time_point> modificationDate;
    std::uint32_t posixPermissions = 0755;
    mode_t fileType = 0;
    std::optional<std::uint64_t> size;

    bool operator==(const FileSystemItemAttributes&) const = default;
};

// Identifiers, path, type and uploader never change; dates, size and attributes may be set. Thread-safe:
// all methods (one mutex guards the mutable fields and the attributes built on first read).
class FileSystemItem {
public:
    FileSystemItem(std::string path, std::optional<std::string> groupID, std::string entryID,
                   std::string parentFolderID, FileSystemItemType type, std::string uploadedBy);
    FileSystemItem(const FileSystemItem& other);
    FileSystemItem& operator=(const FileSystemItem& other);

    // An item named `name` inside this one (path joined with one component; parent id = this entry id).
    FileSystemItem childItemWithName(const std::string& name, std::optional<std::string> groupID,
                                     std::string entryID, FileSystemItemType type, std::string uploadedBy) const;
    // Copies with new identifiers or a new path. Size and modification date carry over; the copy's stored
    // creation date is this item's creationDate(); the attributes are built afresh on first read.
    FileSystemItem updatingWithNewEntryId(std::string entryID, std::optional<std::string> groupID) const;
    FileSystemItem updatingWithNewPath(std::string path) const;

    const std::string& path() const { return m_path; }
    const std::string& entryID() const { return m_entryID; }
    const std::optional<std::string>& groupID() const { return m_groupID; }
    const std::string& parentFolderID() const { return m_parentFolderID; }
    FileSystemItemType type() const { return m_type; }
    const std::string& uploadedBy() const { return m_uploadedBy; }
    // The last path component.
    std::string name() const;
    // Hash of the path in lower case.
    std::size_t hash() const;

    // Seconds since 1970-01-01 00:00 UTC, fractional.
    std::optional<double> modificationDate() const;
    void setModificationDate(std::optional<double> seconds);
    // The stored creation date, or the modification date when none is stored.
    std::optional<double> creationDate() const;
    void setCreationDate(std::optional<double> seconds);
    std::optional<std::uint64_t> size() const;
    void setSize(std::optional<std::uint64_t> size);

    // Built on first read from the modification date (both dates), permissions 0755, the type and, for
    // a file, the size; then kept (later changes of dates or size do not reach it).
    FileSystemItemAttributes attributes() const;
    void setAttributes(FileSystemItemAttributes attributes);

    // Same path without regard to case.
    bool operator==(const FileSystemItem& other) const;

private:
    // Set once in the constructor.
    std::string m_path;
    std::optional<std::string> m_groupID;
    std::string m_entryID;
    std::string m_parentFolderID;
    FileSystemItemType m_type;
    std::string m_uploadedBy;
    mutable Mutex m_mutex;
    std::optional<double> m_modificationDate GUARDED_BY(m_mutex);
    std::optional<double> m_creationDate GUARDED_BY(m_mutex);
    std::optional<std::uint64_t> m_size GUARDED_BY(m_mutex);
    mutable std::optional<FileSystemItemAttributes> m_attributes GUARDED_BY(m_mutex);
};

template <>
struct std::hash<FileSystemItem> {
    std::size_t operator()(const FileSystemItem& item) const { return item.hash(); }
};

using DKFileSystemItem = FileSystemItem;
