// The download profiler that marks actions and events for an external timeline tool. No such tool reads
// signposts on this system, so it marks nothing: actions get a marker whose collection does nothing, and
// events are dropped.
#pragma once

#include "Modules/Download/Public/DownloadInterfaces.h"

// Stateless: thread-safe.
class InstrumentsBasedDownloadProfiler final : public download::MetricsAggregator {
public:
    download::ActionMarker startAction(const download::DownloadAction&) override
    {
        return {[](const download::ActionStatus&) {}};
    }
    void report(const download::DownloadEvent&) override {}
};
