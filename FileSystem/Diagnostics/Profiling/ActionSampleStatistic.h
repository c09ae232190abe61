// One figure of a group of timed actions in a sampler report (a count, a mean duration...).
#pragma once

#include "FileSystem/Diagnostics/Profiling/SampleGroup.h"
#include "FileSystem/Diagnostics/Profiling/Samples.h"

template <typename Payload>
using ActionSampleStatistic = SampleStatistic<ActionSample<Payload>>;
