// The sampling profilers of the download engine, the locking engine and the metadata storage: each timed
// action becomes an ActionSample (elapsed time, the action, its outcome) and each event an EventSample,
// appended to the profiler's sampler. A profiler only reads the clock and submits the append on the
// caller's thread, so it never blocks the measured work. Nothing in the daemon attaches one; a developer
// sets one as the engine's or the storage's aggregator.
#pragma once

#include <memory>

#include "FileSystem/Metadata/MetadataMetrics.h"
#include "FileSystem/Diagnostics/Profiling/Sampler.h"
#include "Locking/FileLockingMetricsAggregator.h"
#include "Modules/Download/Public/DownloadInterfaces.h"

using DownloadSampler = Sampler<download::DownloadEvent, download::DownloadAction>;
using FileLockingSampler = Sampler<locking::LockingEvent, locking::LockingAction>;
using MetadataSampler = Sampler<MetadataEvent, MetadataAction>;

// Thread-safe: all methods (the sampler serializes its appends).
class SamplingBasedDownloadProfiler final : public download::MetricsAggregator {
public:
    explicit SamplingBasedDownloadProfiler(std::shared_ptr<DownloadSampler> sampler) : m_sampler(std::move(sampler)) {}
    download::ActionMarker startAction(const download::DownloadAction& action) override;
    void report(const download::DownloadEvent& event) override;
    const std::shared_ptr<DownloadSampler>& sampler() const { return m_sampler; }

private:
    const std::shared_ptr<DownloadSampler> m_sampler;
};

// Thread-safe: all methods.
class SamplingBasedFileLockingProfiler final : public locking::FileLockingMetricsAggregator {
public:
    explicit SamplingBasedFileLockingProfiler(std::shared_ptr<FileLockingSampler> sampler) : m_sampler(std::move(sampler)) {}
    locking::ActionMarker startAction(const locking::LockingAction& action) override;
    void report(const locking::LockingEvent& event) override;
    const std::shared_ptr<FileLockingSampler>& sampler() const { return m_sampler; }

private:
    const std::shared_ptr<FileLockingSampler> m_sampler;
};

// Thread-safe: all methods.
class MetadataStorageProfiler final : public MetadataMetricsAggregator {
public:
    explicit MetadataStorageProfiler(std::shared_ptr<MetadataSampler> sampler) : m_sampler(std::move(sampler)) {}
    std::optional<MetadataActionMarker> startAction(const MetadataAction& action) override;
    void recordEvent(const MetadataEvent& event) override;
    const std::shared_ptr<MetadataSampler>& sampler() const { return m_sampler; }

private:
    const std::shared_ptr<MetadataSampler> m_sampler;
};

// Named builders: each makes its profiler over a new sampler.
struct SamplingBasedDownloadProfilerBuilder {
    static std::shared_ptr<SamplingBasedDownloadProfiler> build();
};
struct SamplingBasedFileLockingProfilerBuilder {
    static std::shared_ptr<SamplingBasedFileLockingProfiler> build();
};
struct MetadataStorageProfilerBuilder {
    static std::shared_ptr<MetadataStorageProfiler> build();
};
