// A named part of a sampler's timed actions (those the grouper picks), with its figures and its own
// subgroups, evaluated over what the group picked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/ActionSampleStatistic.h"
#include "FileSystem/Diagnostics/Profiling/SamplerReport.h"

// Value type.
template <typename Payload>
struct ActionSampleGroup {
    using Samples = std::vector<ActionSample<Payload>>;
    std::string name;
    std::function<bool(const ActionSample<Payload>&)> grouper;  // empty: every sample
    std::vector<ActionSampleGroup> subgroups;
    std::vector<ActionSampleStatistic<Payload>> statistics;

    // The group's section of a report over `samples` (a group that picks nothing still shows its figures).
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
