// One figure of a group of events in a sampler report (a count, a rate...).
#pragma once

#include "FileSystem/Diagnostics/Profiling/SampleGroup.h"
#include "FileSystem/Diagnostics/Profiling/Samples.h"

template <typename Payload>
using EventSampleStatistic = SampleStatistic<EventSample<Payload>>;
