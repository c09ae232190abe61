// Which skips the user has seen on the skipped-files screen: a skip listed while the screen was shown
// counts as seen (listed under "Earlier") from the next load; a skip that happens again (a new time)
// is new again. Kept for the life of the application.
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods.
class SkippedFilesSeenRegister {
public:
    void markViewed(const std::vector<SkippedFilesEntry>& entries);
    // The entries in two sections, [new, earlier], each in the given order.
    std::vector<std::vector<SkippedFilesEntry>> split(const std::vector<SkippedFilesEntry>& entries) const;

private:
    using Key = std::tuple<std::string, std::string, std::chrono::system_clock::time_point>;
    static Key keyOf(const SkippedFilesEntry& entry) { return {entry.driveId, entry.path, entry.timestamp}; }

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::set<Key> m_viewed GUARDED_BY(m_mutex);
};
