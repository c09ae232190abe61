// A drive's recent uploads within a time window (7 days as the application builds it) as transferred
// entries: first those through the mounted drive (online), then the sync engine's (offline, with the
// connected folder's location id).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Components/Recents/RecentsEntry.h"
#include "Components/Recents/RecentsSources.h"

// Thread-safe: all methods (it keeps no state of its own).
class RecentlyUploadedFilesProvider {
public:
    using Clock = std::chrono::system_clock;
    RecentlyUploadedFilesProvider(std::shared_ptr<RecentUploadsSource> syncService,
                                  std::chrono::duration<double> maxTimeInterval,
                                  std::function<Clock::time_point()> currentDate = nullptr);

    // Only uploads later than now minus the window.
    std::vector<RecentsEntry> recentlyUploaded(const std::shared_ptr<const Drive>& drive) const;

private:
    // Set once in the constructor.
    const std::shared_ptr<RecentUploadsSource> m_syncService;
    const std::chrono::duration<double> m_maxTimeInterval;
    const std::function<Clock::time_point()> m_currentDate;
};
