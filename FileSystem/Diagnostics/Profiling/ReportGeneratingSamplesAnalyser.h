// The analyser that turns a sampler's samples into a report: each event group and action group becomes a
// section of figures, the renderer makes it text, and every storage keeps that text.
#pragma once

#include <memory>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/ActionSampleGroup.h"
#include "FileSystem/Diagnostics/Profiling/EventSampleGroup.h"
#include "FileSystem/Diagnostics/Profiling/Sampler.h"
#include "FileSystem/Diagnostics/Profiling/SamplerReportRenderer.h"
#include "FileSystem/Diagnostics/Profiling/SamplerReportStorage.h"
#include "FileSystem/Diagnostics/Profiling/SamplesAnalyser.h"

// Runs on the sampler's queue (Sampler::analyse); read-only after construction apart from its storages.
template <typename EventPayload, typename ActionPayload>
class ReportGeneratingSamplesAnalyser final : public SamplesAnalyser<EventPayload, ActionPayload> {
public:
    ReportGeneratingSamplesAnalyser(std::shared_ptr<SamplerReportRenderer> renderer,
                                    std::vector<std::shared_ptr<SamplerReportStorage>> storages,
                                    std::vector<EventSampleGroup<EventPayload>> eventGroups,
                                    std::vector<ActionSampleGroup<ActionPayload>> actionGroups)
        : m_renderer(std::move(renderer)), m_storages(std::move(storages)), m_eventGroups(std::move(eventGroups)),
          m_actionGroups(std::move(actionGroups))
    {
    }

    SamplerReport report(const std::vector<EventSample<EventPayload>>& events,
                         const std::vector<ActionSample<ActionPayload>>& actions) const
    {
        SamplerReport report;
        for (const auto& group : m_eventGroups)
            report.eventSections.push_back(group.evaluate(events));
        for (const auto& group : m_actionGroups)
            report.actionSections.push_back(group.evaluate(actions));
        return report;
    }
    void analyse(const std::vector<EventSample<EventPayload>>& events,
                 const std::vector<ActionSample<ActionPayload>>& actions) const override
    {
        if (!m_renderer)
            return;
        auto text = m_renderer->render(report(events, actions));
        for (const auto& storage : m_storages)
            if (storage)
                storage->store(text);
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<SamplerReportRenderer> m_renderer;
    const std::vector<std::shared_ptr<SamplerReportStorage>> m_storages;
    const std::vector<EventSampleGroup<EventPayload>> m_eventGroups;
    const std::vector<ActionSampleGroup<ActionPayload>> m_actionGroups;
};
