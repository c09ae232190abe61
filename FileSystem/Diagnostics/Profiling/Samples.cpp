/*
 * Reads CLOCK_MONOTONIC_RAW, which time adjustments don't touch, so two readings subtract to a
 * duration.
 */
#include "FileSystem/Diagnostics/Profiling/Samples.h"

#include <time.h>

std::uint64_t uptimeRawNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ULL + static_cast<std::uint64_t>(now.tv_nsec);
}
