// The figures every profiler report shows: for timed actions how many, how many failed and their
// durations in milliseconds (total, mean, 95th percentile, longest); for events how many.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/ActionSampleStatistic.h"
#include "FileSystem/Diagnostics/Profiling/EventSampleStatistic.h"

namespace samplestatistics {

// Milliseconds with three decimals, from nanoseconds.
inline std::string milliseconds(std::uint64_t nanoseconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(nanoseconds) / 1e6);
    return text;
}

template <typename Payload>
std::vector<ActionSampleStatistic<Payload>> actionStatistics()
{
    using Samples = std::vector<ActionSample<Payload>>;
    auto durations = [](const Samples& samples) {
        std::vector<std::uint64_t> values;
        for (const auto& sample : samples)
            values.push_back(sample.elapsedNanoseconds);
        std::sort(values.begin(), values.end());
        return values;
    };
    return {
        {"count", [](const Samples& samples) { return std::to_string(samples.size()); }},
        {"failures",
         [](const Samples& samples) {
             return std::to_string(std::count_if(samples.begin(), samples.end(), [](const auto& sample) { return !sample.status.succeeded; }));
         }},
        {"total ms",
         [](const Samples& samples) {
             std::uint64_t total = 0;
             for (const auto& sample : samples)
                 total += sample.elapsedNanoseconds;
             return milliseconds(total);
         }},
        {"mean ms",
         [](const Samples& samples) {
             std::uint64_t total = 0;
             for (const auto& sample : samples)
                 total += sample.elapsedNanoseconds;
             return milliseconds(samples.empty() ? 0 : total / samples.size());
         }},
        {"p95 ms",
         [durations](const Samples& samples) {
             auto values = durations(samples);
             if (values.empty())
                 return milliseconds(0);
             // The nearest-rank percentile: the smallest value with at least 95% of the values at or below it.
             std::size_t rank = (values.size() * 95 + 99) / 100;
             return milliseconds(values[std::max<std::size_t>(rank, 1) - 1]);
         }},
        {"max ms",
         [durations](const Samples& samples) {
             auto values = durations(samples);
             return milliseconds(values.empty() ? 0 : values.back());
         }},
    };
}

template <typename Payload>
std::vector<EventSampleStatistic<Payload>> eventStatistics()
{
    return {{"count", [](const std::vector<EventSample<Payload>>& samples) { return std::to_string(samples.size()); }}};
}

}  // namespace samplestatistics
