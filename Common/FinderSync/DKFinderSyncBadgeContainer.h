// For each badged path, the file URL that received the badge, so that badges can be recomputed later and
// forgotten when a folder is no longer shown. Paths that differ only in letter case are one entry.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Common/Collections/OVCaseInsensitiveDictionary.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: every operation runs under the container's own recursive lock; results are copies.
class DKFinderSyncBadgeContainer {
public:
    // Stores the URL under the path (replacing an earlier one); nothing when either is missing or empty.
    void addURL(const std::optional<std::string>& url, const std::optional<std::string>& path);
    void removeURLAtPath(const std::optional<std::string>& path);
    std::optional<std::string> urlForPath(const std::string& path) const;
    // All stored URLs, in no defined order.
    std::vector<std::string> badgedURLs() const;
    // Forgets the entries of the folder's direct children; the folder's own entry and deeper ones stay.
    void resetUrlAtPath(const std::optional<std::string>& folderPath);

private:
    mutable RecursiveMutex m_mutex;
    OVCaseInsensitiveDictionary<std::string> m_urls GUARDED_BY(m_mutex);
};
