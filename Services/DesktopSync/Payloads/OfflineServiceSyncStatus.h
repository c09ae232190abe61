// The result of one sync batch of the engine: eighteen values with fixed raw strings. A raw string outside
// the table (also "not_completed" itself) reads as `unknown`; `not_completed` stands only for a report
// without a result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

enum class OfflineServiceSyncStatus : int64_t {
    not_completed = 0,
    success = 1,
    unauthorized = 2,
    no_network = 3,
    server_error = 4,
    no_snapshot = 5,
    no_free_space = 6,
    insufficient_disk_space = 7,
    low_disk_space = 8,
    sync_terminated = 9,
    certificate_error = 10,
    sync_stopped = 11,
    sync_disabled = 12,
    too_many_files = 13,
    memory_error = 14,
    server_busy = 15,
    setup_incomplete = 16,
    unknown = 17,
};

std::string rawValue(OfflineServiceSyncStatus status);
// Exact and case-sensitive against the raw strings of values 1 to 16; anything else is `unknown`.
OfflineServiceSyncStatus offlineServiceSyncStatusFromRawValue(std::string_view raw);
