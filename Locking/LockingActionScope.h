// Starts an action on an optional metrics aggregator and collects its marker at most once; does nothing
// without an aggregator. Also the one place that reports events to an optional aggregator.
#pragma once

#include <memory>

#include "Locking/FileLockingMetricsAggregator.h"

namespace locking {

// Not synchronized: one owner collects it (completions are called once).
class LockingActionScope {
public:
    LockingActionScope() = default;
    LockingActionScope(FileLockingMetricsAggregator* aggregator, LockingAction action)
    {
        if (aggregator)
            m_marker = aggregator->startAction(action);
    }

    void collect(const ActionStatus& status)
    {
        if (!m_marker.onCollect)
            return;
        auto onCollect = std::move(m_marker.onCollect);
        m_marker.onCollect = nullptr;
        onCollect(status);
    }
    void succeed() { collect(ActionStatus::success()); }
    void fail(Error error) { collect(ActionStatus::failure(std::move(error))); }

    static void report(FileLockingMetricsAggregator* aggregator, LockingEvent event)
    {
        if (aggregator)
            aggregator->report(event);
    }

private:
    ActionMarker m_marker;
};

// Shared so that a completion copied into several closures collects one marker.
using LockingActionScopePtr = std::shared_ptr<LockingActionScope>;

}  // namespace locking
