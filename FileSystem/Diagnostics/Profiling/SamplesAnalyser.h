// What a sampler hands its samples to: an analyser reads every event and timed action kept so far and
// does with them what it is for (a report, a check). Samplers hold analysers type-erased (AnySamplesAnalyser).
#pragma once

#include <vector>

#include "FileSystem/Diagnostics/Profiling/Samples.h"

// Queue: the analysing sampler's sync queue (Sampler::analyse); must not call back into that sampler.
template <typename EventPayload, typename ActionPayload>
class SamplesAnalyser {
public:
    virtual ~SamplesAnalyser() = default;

    // Every sample appended before the analysis, each array in the order its appends reached the sampler.
    virtual void analyse(const std::vector<EventSample<EventPayload>>& events,
                         const std::vector<ActionSample<ActionPayload>>& actions) const = 0;
};
