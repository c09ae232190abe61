// A type-erased analyser of a sampler's events and actions: a value that samplers keep in a list, made
// from one function or from a shared analyser of any kind.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/SamplesAnalyser.h"

// Queue: the analysing sampler's sync queue, like the analyser it erases.
template <typename EventPayload, typename ActionPayload>
class AnySamplesAnalyser final : public SamplesAnalyser<EventPayload, ActionPayload> {
public:
    using Analyse =
        std::function<void(const std::vector<EventSample<EventPayload>>&, const std::vector<ActionSample<ActionPayload>>&)>;

    // An empty function analyses nothing.
    AnySamplesAnalyser(Analyse analyse) : m_analyse(std::move(analyse)) {}
    // Shares the analyser, which lives as long as the longest-lived copy of this value.
    static AnySamplesAnalyser erasing(std::shared_ptr<const SamplesAnalyser<EventPayload, ActionPayload>> analyser)
    {
        return AnySamplesAnalyser([analyser](const std::vector<EventSample<EventPayload>>& events,
                                             const std::vector<ActionSample<ActionPayload>>& actions) {
            if (analyser)
                analyser->analyse(events, actions);
        });
    }

    void analyse(const std::vector<EventSample<EventPayload>>& events,
                 const std::vector<ActionSample<ActionPayload>>& actions) const override
    {
        if (m_analyse)
            m_analyse(events, actions);
    }

private:
    // Set once in the constructor.
    Analyse m_analyse;
};
