// Keeps the samples of one profiler: events and timed actions, appended in the order their appends reach
// the sampler's serial queue. Analysers may read everything kept so far (analyse()); samples only
// accumulate while the sampler lives. No report is produced here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Diagnostics/Profiling/AnySamplesAnalyser.h"
#include "FileSystem/Diagnostics/Profiling/Samples.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Thread-safe: appends are submitted asynchronously to syncQueue, which alone touches the arrays; reads
// and analyse() wait on it (never call them from an analyser).
template <typename EventPayload, typename ActionPayload>
class Sampler {
public:
    using Analyser = AnySamplesAnalyser<EventPayload, ActionPayload>;

    // samplingTime: the analysis period a caller may use (seconds); nothing runs on its own.
    explicit Sampler(std::string label = "com.orvane.profiling.sampler", int samplingTime = 60,
                     std::vector<Analyser> analysers = {})
        : m_syncQueue(DispatchQueue::createSerial(std::move(label))),
          m_samplingTime(samplingTime),
          m_analysers(std::move(analysers))
    {
    }

    void appendEvent(EventSample<EventPayload> sample)
    {
        auto state = m_state;
        m_syncQueue->async([state, sample = std::move(sample)]() mutable { state->eventSamples.push_back(std::move(sample)); });
    }
    void appendAction(ActionSample<ActionPayload> sample)
    {
        auto state = m_state;
        m_syncQueue->async([state, sample = std::move(sample)]() mutable { state->actionSamples.push_back(std::move(sample)); });
    }

    // Copies of what was appended before the call.
    std::vector<EventSample<EventPayload>> eventSamples() const
    {
        std::vector<EventSample<EventPayload>> copy;
        m_syncQueue->sync([&] { copy = m_state->eventSamples; });
        return copy;
    }
    std::vector<ActionSample<ActionPayload>> actionSamples() const
    {
        std::vector<ActionSample<ActionPayload>> copy;
        m_syncQueue->sync([&] { copy = m_state->actionSamples; });
        return copy;
    }
    // Hands everything kept so far to each analyser, on the sync queue.
    void analyse() const
    {
        m_syncQueue->sync([&] {
            for (const auto& analyser : m_analysers)
                analyser.analyse(m_state->eventSamples, m_state->actionSamples);
        });
    }
    int samplingTime() const { return m_samplingTime; }

private:
    struct State {
        std::vector<EventSample<EventPayload>> eventSamples;
        std::vector<ActionSample<ActionPayload>> actionSamples;
    };

    // Set once in the constructor; the state is touched only on m_syncQueue (appends still queued when the
    // sampler goes keep it alive).
    const DispatchQueuePtr m_syncQueue;
    const std::shared_ptr<State> m_state = std::make_shared<State>();
    const int m_samplingTime;
    const std::vector<Analyser> m_analysers;
};
