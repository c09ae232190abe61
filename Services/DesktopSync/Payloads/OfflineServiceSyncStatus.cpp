#include "Services/DesktopSync/Payloads/OfflineServiceSyncStatus.h"

#include <array>

namespace {

constexpr std::array<const char*, 18> kRawValues = {
    "not_completed",  "success",          "unauthorized", "no_network",      "server_error",      "no_snapshot",
    "no_free_space",  "insufficient_disk_space", "low_disk_space", "sync_terminated", "certificate_error", "sync_stopped",
    "sync_disabled",  "too_many_files",   "memory_error", "server_busy",     "setup_incomplete",  "unknown"};

}  // namespace

std::string rawValue(OfflineServiceSyncStatus status)
{
    auto index = static_cast<size_t>(status);
    return index < kRawValues.size() ? kRawValues[index] : "unknown";
}

OfflineServiceSyncStatus offlineServiceSyncStatusFromRawValue(std::string_view raw)
{
    for (size_t index = 1; index <= 16; ++index)
        if (raw == kRawValues[index])
            return static_cast<OfflineServiceSyncStatus>(index);
    return OfflineServiceSyncStatus::unknown;
}
