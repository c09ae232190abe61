// A named part of a sampler's events (those the grouper picks), with its figures and its own subgroups,
// evaluated over what the group picked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/EventSampleStatistic.h"
#include "FileSystem/Diagnostics/Profiling/SamplerReport.h"

// Value type.
template <typename Payload>
struct EventSampleGroup {
    using Samples = std::vector<EventSample<Payload>>;
    std::string name;
    std::function<bool(const EventSample<Payload>&)> grouper;  // empty: every sample
    std::vector<EventSampleGroup> subgroups;
    std::vector<EventSampleStatistic<Payload>> statistics;

    SamplerReportSection evaluate(const Samples& samples) const
    {
        Samples picked;
        for (const auto& sample : samples)
            if (!grouper || grouper(sample))
                picked.push_back(sample);
        SamplerReportSection section{name, {}, {}};
        for (const auto& statistic : statistics)
            section.statistics.emplace_back(statistic.name, statistic.evaluator ? statistic.evaluator(picked) : std::string());
        for (const auto& subgroup : subgroups)
            section.subsections.push_back(subgroup.evaluate(picked));
        return section;
    }
};
