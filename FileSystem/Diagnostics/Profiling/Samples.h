// What a sampler keeps: an event with the time it was recorded, and an action with how long it took and
// how it ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "Platform/Error.h"

// How a sampled action ended: success, or failure carrying the error (when the engine gave one).
struct SampledActionStatus {
    bool succeeded = true;
    std::optional<Error> error;

    static SampledActionStatus success() { return {true, std::nullopt}; }
    static SampledActionStatus failure(std::optional<Error> error) { return {false, std::move(error)}; }
};

// Value types.
template <typename Payload>
struct EventSample {
    std::chrono::system_clock::time_point timestamp;  // when the event was recorded
    Payload payload;
};

template <typename Payload>
struct ActionSample {
    std::uint64_t elapsedNanoseconds = 0;
    Payload payload;
    SampledActionStatus status;
};

// Nanoseconds of the monotonic clock that does not advance while the machine sleeps.
std::uint64_t uptimeRawNanoseconds();
