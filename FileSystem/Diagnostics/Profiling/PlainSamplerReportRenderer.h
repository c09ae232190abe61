// The plain-text layout of a sampler report: the title, then "Events" and "Actions", each group's name on
// its own line and its figures as "name: value" below it, one indentation deeper per level.
#pragma once

#include <string>

#include "FileSystem/Diagnostics/Profiling/SamplerReportRenderer.h"

// Thread-safe: read-only after construction.
class PlainSamplerReportRenderer final : public SamplerReportRenderer {
public:
    // `indentation`: repeated once per level; `indentationLevel`: the level the title starts at.
    explicit PlainSamplerReportRenderer(std::string name, std::string indentation = "  ", int indentationLevel = 0);
    std::string render(const SamplerReport& report) const override;

private:
    void renderSection(std::string& text, const SamplerReportSection& section, int level) const;
    std::string indent(int level) const;

    // Set once in the constructor.
    const std::string m_indentation;
    const std::string m_name;
    const int m_indentationLevel;
};
