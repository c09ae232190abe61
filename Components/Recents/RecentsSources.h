// What the recents files provider reads of the rest of the application, each as narrow as its use: the
// drives (loaded, pending, mounted), a drive's recent uploads (through the mounted drive and by the sync
// engine) and a drive's scheduled and running transfers. The application implements them over its
// services; tests over plain tables.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/Drive.h"
#include "Components/Recents/RecentsEntry.h"

// Thread-safe: all methods.
class RecentsDrivesSource {
public:
    virtual ~RecentsDrivesSource() = default;
    virtual std::vector<std::shared_ptr<const Drive>> loadedDrives() const = 0;
    virtual bool hasPendingDrives() const = 0;
    virtual bool isAnyDriveMounted() const = 0;
    virtual bool isDriveMounted(const std::string& driveId) const = 0;
};

// One finished upload as the upload side records it.
struct RecentUploadRecord {
    std::string path;
    std::optional<std::string> entryId;
    std::chrono::system_clock::time_point timestamp;
    std::int64_t locationId = -1;  // sync-engine uploads only
};

// Thread-safe: all methods; each answers synchronously (a failing read answers nothing).
class RecentUploadsSource {
public:
    virtual ~RecentUploadsSource() = default;
    // Uploads through the mounted drive.
    virtual std::vector<RecentUploadRecord> recentlyUploaded(const std::string& driveId) const = 0;
    // Uploads the sync engine made for the drive's connected folders.
    virtual std::vector<RecentUploadRecord> syncRecentlyUploaded(const std::string& driveId) const = 0;
};

// Thread-safe: all methods.
class ScheduledTransfersSource {
public:
    virtual ~ScheduledTransfersSource() = default;
    // The drive's pending and running transfers as entries, synchronously.
    virtual std::vector<RecentsEntry> scheduledUploads(const std::shared_ptr<const Drive>& drive) const = 0;
};
