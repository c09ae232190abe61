// The opens of the mounted drive's files, by path without regard to letter case: each file's opens in the
// order they were added. The file-handle provider is the interface the daemon calls; this is its store.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FileSystem/ReadPath/Cache/OpenFileHandle.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex, never held across a call out of the storage).
class FileHandleStorage {
public:
    // Appends the open; answers the number of opens of the path after it.
    std::size_t add(OpenFileHandle handle);
    // Removes every open of the path with the handle id; the path's entry goes with its last open.
    void remove(const std::string& path, const std::string& handleId);
    void removeAll(const std::string& path);
    // The opens of `from` (and of the files below it, for a folder) move to `to` and carry the new path,
    // replacing what `to` had; when `from` itself has none, `to` loses its opens.
    void rename(const std::string& from, const std::string& to);
    // Every open of the path now refers to the cloud version `entryId`.
    void updateEntryId(const std::string& path, const std::string& entryId);
    // A copy of the path's opens, in the order they were added.
    std::vector<OpenFileHandle> handles(const std::string& path) const;
    // Whether a path at or below `folder` has an open.
    bool hasHandlesAtOrBelow(const std::string& folder) const;

private:
    struct Entry {
        std::string path;  // as the last add or rename gave it
        std::vector<OpenFileHandle> handles;
    };

    mutable Mutex m_mutex;
    // Guarded by m_mutex: lower-cased path -> its opens.
    std::map<std::string, Entry> m_handles GUARDED_BY(m_mutex);
};
