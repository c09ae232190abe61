// The in-memory attributes of items that have no local cache copy: attributes set through the file system
// on such an item are laid over its own and kept here until the item gets a local copy, its composed
// attributes are cleared, or the daemon ends. Its one user is the attributes data provider.
#pragma once

#include <memory>
#include <string>

#include "Common/Collections/OVCaseInsensitiveDictionary.h"
#include "Common/Models/FileSystemItem.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex guards the cache).
class DKAttributesComposer {
public:
    static std::unique_ptr<DKAttributesComposer> attributesComposer();

    // Lays the given attributes over the item's composed ones (a given size or date wins, the mode is
    // always the given one) and keeps the result under the item's path, in any letter case. Always true.
    bool setComposedAttributes(const FileSystemItemAttributes& attributes, const FileSystemItem& item);
    void removeComposedAttributesAtPath(const std::string& path);

    // The attributes kept for the item's path, else the item's own.
    FileSystemItemAttributes composedAttributesForFileSystemItem(const FileSystemItem& item);

private:
    FileSystemItemAttributes composedAttributesLocked(const FileSystemItem& item) REQUIRES(m_mutex);

    Mutex m_mutex;
    // Guarded by m_mutex: composed attributes by cloud path.
    OVCaseInsensitiveDictionary<FileSystemItemAttributes> m_cache GUARDED_BY(m_mutex);
};
