// One figure of a group of timed actions in a sampler report (a count, a mean duration...).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/Samples.h"

// Value type.
template <typename Payload>
struct ActionSampleStatistic {
    std::string name;
    std::function<std::string(const std::vector<ActionSample<Payload>>&)> evaluator;
};
