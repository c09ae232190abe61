// The state of one row of the offline-folders list, derived from its subscription's status.
#pragma once

#include <cstdint>
#include <optional>

enum class OfflineFolderState : int {
    syncInProgress = 0,
    unsubscribing = 1,
    synced = 2,
    partiallySynced = 3,
};

// The state of an integer 0 to 3; none for any other value.
constexpr std::optional<OfflineFolderState> offlineFolderStateFromInteger(std::int64_t value)
{
    if (value < 0 || value > 3)
        return std::nullopt;
    return static_cast<OfflineFolderState>(value);
}
