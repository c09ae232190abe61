// A sampler report before rendering: sections of named figures, nested as the groups that made them.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Value type.
struct SamplerReportSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> statistics;  // name, value; in the group's order
    std::vector<SamplerReportSection> subsections;
};

// Value type.
struct SamplerReport {
    std::vector<SamplerReportSection> eventSections;
    std::vector<SamplerReportSection> actionSections;
};
