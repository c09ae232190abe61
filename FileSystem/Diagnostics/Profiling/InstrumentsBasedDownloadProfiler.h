// The download profiler that marks the download engine's actions and events as signposts for a timeline
// tool: an action is an interval from its start to its collection, an event a single mark. Prepare,
// finalize, store and read go to the download log; the chunk steps and chunk events to the chunk
// download log. Nothing is measured or kept here: the tool reads the marks' time stamps.
#pragma once

#include <memory>

#include "FileSystem/Diagnostics/Profiling/SignpostLog.h"
#include "Modules/Download/Public/DownloadInterfaces.h"

// Thread-safe: all methods (the logs are).
class InstrumentsBasedDownloadProfiler final : public download::MetricsAggregator {
public:
    static constexpr const char* kDownloadCategory = "Download";
    static constexpr const char* kChunkDownloadCategory = "ChunkDownload";

    // Both logs on the marker, the kernel's trace marker by default (none: they mark nothing).
    static std::shared_ptr<InstrumentsBasedDownloadProfiler> create(
        std::shared_ptr<TraceMarkerFile> marker = TraceMarkerFile::kernelTraceMarker());
    InstrumentsBasedDownloadProfiler(std::shared_ptr<SignpostLog> downloadLog, std::shared_ptr<SignpostLog> chunkDownloadLog);

    download::ActionMarker startAction(const download::DownloadAction& action) override;
    void report(const download::DownloadEvent& event) override;

    // The signpost's name ("Read downloading file") and message ("path: /a, offset: 0, size: 4096").
    static const char* signpostName(download::DownloadAction::Kind kind);
    static std::string signpostMessage(const download::DownloadAction& action);
    static const char* signpostName(download::DownloadEvent::Kind kind);

private:
    // Set once in the constructor.
    const std::shared_ptr<SignpostLog> m_downloadLog;
    const std::shared_ptr<SignpostLog> m_chunkDownloadLog;
};
