// The engine's answer to "get_batch_status": the header of one sync batch and, when the batch ended for
// lack of disk space, the figures of that lack. Decoded strictly: a required member that is missing or of
// another type fails the whole status ("details" is read only for the two disk-space results).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"
#include "Services/DesktopSync/Payloads/OfflineServiceSyncStatus.h"

// Value types, immutable after decoding.
struct DesktopSyncBatchStatusHeader {
    int64_t batchId = 0;                // "batch_id"
    OfflineServiceSyncStatus syncStatus = OfflineServiceSyncStatus::unknown;  // "status"
    int64_t skips = 0;                  // "skips"
    std::string startTime;              // "start_time"
    std::string endTime;                // "end_time"
};

struct DesktopSyncBatchStatusInsufficientDiskSpaceDetails {
    int64_t avail = 0;
    int64_t download = 0;
    int64_t reserve = 0;
    // download + reserve - avail; none when it does not fit in 64 bits.
    std::optional<int64_t> spaceToResumeSync() const;
};

struct DesktopSyncBatchStatusLowDiskSpaceDetails {
    double threshold = 0;
    int64_t avail = 0;
    int64_t total = 0;
    // (1 - threshold) * total cut towards zero, minus avail; none when it is not a finite 64-bit value.
    std::optional<int64_t> minSpaceToResumeSync() const;
};

struct DesktopSyncBatchStatus {
    static constexpr const char* kErrorDomain = "com.orvane.desktopSync.batchStatus.error";

    DesktopSyncBatchStatusHeader header;
    std::optional<DesktopSyncBatchStatusInsufficientDiskSpaceDetails> insufficientDiskSpaceDetails;
    std::optional<DesktopSyncBatchStatusLowDiskSpaceDetails> lowDiskSpaceDetails;

    static Expected<DesktopSyncBatchStatus> statusWithParams(const nlohmann::json& params);
};
