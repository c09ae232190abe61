/*
 * Builds the text in one string: render() writes the title and the group headings, and
 * renderSection() appends a section and calls itself for the nested ones, with the level passed
 * down as the only layout state.
 */
#include "FileSystem/Diagnostics/Profiling/PlainSamplerReportRenderer.h"

// A negative level counts as 0, so the title starts at the margin.
PlainSamplerReportRenderer::PlainSamplerReportRenderer(std::string name, std::string indentation, int indentationLevel)
    : m_indentation(std::move(indentation)), m_name(std::move(name)), m_indentationLevel(indentationLevel < 0 ? 0 : indentationLevel)
{
}

std::string PlainSamplerReportRenderer::indent(int level) const
{
    std::string text;
    for (int index = 0; index < level; ++index)
        text += m_indentation;
    return text;
}

void PlainSamplerReportRenderer::renderSection(std::string& text, const SamplerReportSection& section, int level) const
{
    text += indent(level) + section.name + "\n";
    for (const auto& [name, value] : section.statistics)
        text += indent(level + 1) + name + ": " + value + "\n";
    // With the default two spaces and level 0, a top section's name is indented by 4, its figures
    // and its subsections' names by 6.
    for (const auto& subsection : section.subsections)
        renderSection(text, subsection, level + 1);
}

std::string PlainSamplerReportRenderer::render(const SamplerReport& report) const
{
    std::string text = indent(m_indentationLevel) + m_name + "\n";
    // An empty group list drops its heading too; an empty report is the title line alone.
    if (!report.eventSections.empty()) {
        text += indent(m_indentationLevel + 1) + "Events\n";
        for (const auto& section : report.eventSections)
            renderSection(text, section, m_indentationLevel + 2);
    }
    if (!report.actionSections.empty()) {
        text += indent(m_indentationLevel + 1) + "Actions\n";
        for (const auto& section : report.actionSections)
            renderSection(text, section, m_indentationLevel + 2);
    }
    return text;
}
