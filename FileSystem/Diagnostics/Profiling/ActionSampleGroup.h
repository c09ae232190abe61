// A named part of a sampler's timed actions, with its figures and subgroups (see SampleGroup.h).
#pragma once

#include "FileSystem/Diagnostics/Profiling/ActionSampleStatistic.h"
#include "FileSystem/Diagnostics/Profiling/SampleGroup.h"

template <typename Payload>
using ActionSampleGroup = SampleGroup<ActionSample<Payload>>;
