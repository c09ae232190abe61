// The in-memory answers to single-item look-ups of the metadata database, keyed by the lower-cased path:
// an item, or a marker that the database has no row for the path.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Common/Models/FileSystemItem.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Fills and invalidations are ordered by the storage's readers-writer lock.
class ThreadsafeMetadataCache {
public:
    // Outer none: nothing cached. Inner none: the database has no item at the path.
    std::optional<std::optional<FileSystemItem>> lookup(const std::string& path) const;
    void store(const std::string& path, std::optional<FileSystemItem> item);
    void remove(const std::string& path);
    void removeAll();

private:
    mutable Mutex m_mutex;
    // Guarded by m_mutex.
    std::map<std::string, std::optional<FileSystemItem>> m_entries GUARDED_BY(m_mutex);
};
