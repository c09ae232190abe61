// One figure of a group of events in a sampler report (a count, a rate...).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/Samples.h"

// Value type.
template <typename Payload>
struct EventSampleStatistic {
    std::string name;
    std::function<std::string(const std::vector<EventSample<Payload>>&)> evaluator;
};
