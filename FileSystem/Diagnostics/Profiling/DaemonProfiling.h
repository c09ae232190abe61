// The daemon's profilers, attached only when the "daemonProfilingEnabled" setting asks for them (off by
// default: the daemon as shipped attaches none). Each samples its engine (downloads, locking, the
// metadata storage) and, every sampling period and once at the end, appends a plain-text report of
// everything sampled so far to its file under the drive's log folder ("profiling-download.log",
// "profiling-locking.log", "profiling-metadata.log", 0600, bounded like the other logs). When the kernel's
// trace marker can be written, the download engine's actions and events are also marked there as
// signposts, for a timeline tool.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "FileSystem/Diagnostics/Profiling/SamplingProfilers.h"
#include "FileSystem/Diagnostics/Profiling/TraceMarkerFile.h"
#include "Platform/Dispatch/DispatchTimer.h"

// Owner: the mount's components. Thread-safe: the profilers are; the timer runs on its own queue.
class DaemonProfiling {
public:
    static constexpr const char* kSettingKey = "daemonProfilingEnabled";
    static constexpr auto kDefaultSamplingTime = std::chrono::seconds(60);
    static constexpr const char* kDownloadReportName = "profiling-download.log";
    static constexpr const char* kLockingReportName = "profiling-locking.log";
    static constexpr const char* kMetadataReportName = "profiling-metadata.log";

    // The profilers with their reports in `logsFolder`, analysed every `samplingTime`; the download
    // signposts go to `traceMarker` (none: no signposts).
    static std::unique_ptr<DaemonProfiling> create(
        const std::filesystem::path& logsFolder, std::chrono::seconds samplingTime = kDefaultSamplingTime,
        std::shared_ptr<TraceMarkerFile> traceMarker = TraceMarkerFile::kernelTraceMarker());
    // Writes the last reports.
    ~DaemonProfiling();

    // What the download engine reports to: the sampling profiler, and the signpost profiler beside it
    // when there is a trace marker.
    const std::shared_ptr<download::MetricsAggregator>& downloadProfiler() const { return m_downloadMetrics; }
    const std::shared_ptr<SamplingBasedFileLockingProfiler>& lockingProfiler() const { return m_locking; }
    const std::shared_ptr<MetadataStorageProfiler>& metadataProfiler() const { return m_metadata; }
    // Writes a report of each profiler now.
    void writeReports() const;

private:
    DaemonProfiling() = default;

    // Set once in create().
    std::shared_ptr<SamplingBasedDownloadProfiler> m_download;
    std::shared_ptr<download::MetricsAggregator> m_downloadMetrics;
    std::shared_ptr<SamplingBasedFileLockingProfiler> m_locking;
    std::shared_ptr<MetadataStorageProfiler> m_metadata;
    std::shared_ptr<DispatchTimer> m_timer;
};
