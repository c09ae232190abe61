// The state of a cloud path kept for offline use: the integer that travels in dictionaries and JSON between
// the application, the file-system daemon and the file-manager extension.
#pragma once

#include <cstdint>
#include <optional>

enum class SubscribedPathStatus : int {
    none = 0,
    synced = 1,
    pending = 2,
    unsubscribing = 3,
    itemSynced = 4,
    itemSyncing = 5,
    itemSkipped = 6,
    itemFailed = 7,
    excluded = 8,
    partiallySynced = 9,
    stashed = 10,
    stashResolved = 11,
    removed = 12,
};

// The status of an integer 0 to 12; none for any other value (which is no status).
constexpr std::optional<SubscribedPathStatus> subscribedPathStatusFromInteger(std::int64_t value)
{
    if (value < 0 || value > 12)
        return std::nullopt;
    return static_cast<SubscribedPathStatus>(value);
}
