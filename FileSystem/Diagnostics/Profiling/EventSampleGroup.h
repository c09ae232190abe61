// A named part of a sampler's events, with its figures and subgroups (see SampleGroup.h).
#pragma once

#include "FileSystem/Diagnostics/Profiling/EventSampleStatistic.h"
#include "FileSystem/Diagnostics/Profiling/SampleGroup.h"

template <typename Payload>
using EventSampleGroup = SampleGroup<EventSample<Payload>>;
