// A named part of a sampler's samples (those the grouper picks: timed actions or events), with its
// figures and its own subgroups, evaluated over what the group picked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/SamplerReport.h"

// One figure of a group of samples in a sampler report (a count, a mean duration, a rate...).
// Value type.
template <typename Sample>
struct SampleStatistic {
    std::string name;
    std::function<std::string(const std::vector<Sample>&)> evaluator;
};

// Value type.
template <typename Sample>
struct SampleGroup {
    using Samples = std::vector<Sample>;
    std::string name;
    std::function<bool(const Sample&)> grouper;  // empty: every sample
    std::vector<SampleGroup> subgroups;
    std::vector<SampleStatistic<Sample>> statistics;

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
