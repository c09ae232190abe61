/*
 * Times actions by closure: startAction() has collector() read the clock and keep the sampler and
 * a copy of the action, and the returned marker appends the sample when called with the outcome.
 * The three profilers differ in their payload types and in how a status becomes a
 * SampledActionStatus. Events need no closure and are submitted at once with the wall-clock time.
 * Each builder gives its profiler a sampler of its own.
 */
#include "FileSystem/Diagnostics/Profiling/SamplingProfilers.h"

namespace {

// The marker's work: the clock read again, the sample appended.
template <typename SamplerType, typename Payload>
auto collector(const std::shared_ptr<SamplerType>& sampler, Payload payload)
{
    // The payload is copied before this reading, so that copy isn't counted in the action's time.
    auto start = uptimeRawNanoseconds();
    // The closure shares the sampler and so keeps it alive after the profiler is gone. A sample
    // exists only once the closure runs: an action never collected leaves none.
    return [sampler, payload = std::move(payload), start](SampledActionStatus status) {
        auto end = uptimeRawNanoseconds();
        // The difference is unsigned: an end of 90 after a start of 100 would wrap to nearly 2^64,
        // so it counts as 0.
        sampler->appendAction({end >= start ? end - start : 0, payload, std::move(status)});
    };
}

}  // namespace

download::ActionMarker SamplingBasedDownloadProfiler::startAction(const download::DownloadAction& action)
{
    auto collect = collector(m_sampler, action);
    return {[collect](const download::ActionStatus& status) {
        collect(status.succeeded ? SampledActionStatus::success() : SampledActionStatus::failure(status.error));
    }};
}

void SamplingBasedDownloadProfiler::report(const download::DownloadEvent& event)
{
    m_sampler->appendEvent({std::chrono::system_clock::now(), event});
}

locking::ActionMarker SamplingBasedFileLockingProfiler::startAction(const locking::LockingAction& action)
{
    auto collect = collector(m_sampler, action);
    return {[collect](const locking::ActionStatus& status) {
        collect(status.succeeded ? SampledActionStatus::success() : SampledActionStatus::failure(status.error));
    }};
}

void SamplingBasedFileLockingProfiler::report(const locking::LockingEvent& event)
{
    m_sampler->appendEvent({std::chrono::system_clock::now(), event});
}

std::optional<MetadataActionMarker> MetadataStorageProfiler::startAction(const MetadataAction& action)
{
    auto collect = collector(m_sampler, action);
    return MetadataActionMarker{[collect](const MetadataActionStatus& status) {
        // This status has no success flag: an empty failure means the action succeeded.
        collect(status.failure ? SampledActionStatus::failure(status.failure) : SampledActionStatus::success());
    }};
}

void MetadataStorageProfiler::recordEvent(const MetadataEvent& event)
{
    m_sampler->appendEvent({std::chrono::system_clock::now(), event});
}

std::shared_ptr<SamplingBasedDownloadProfiler> SamplingBasedDownloadProfilerBuilder::build()
{
    // No analysers are passed, so analyse() on this sampler does nothing; its samples are read
    // with eventSamples() and actionSamples().
    return std::make_shared<SamplingBasedDownloadProfiler>(std::make_shared<DownloadSampler>("com.orvane.profiling.download"));
}

std::shared_ptr<SamplingBasedFileLockingProfiler> SamplingBasedFileLockingProfilerBuilder::build()
{
    return std::make_shared<SamplingBasedFileLockingProfiler>(std::make_shared<FileLockingSampler>("com.orvane.profiling.locking"));
}

std::shared_ptr<MetadataStorageProfiler> MetadataStorageProfilerBuilder::build()
{
    return std::make_shared<MetadataStorageProfiler>(std::make_shared<MetadataSampler>("com.orvane.profiling.metadata"));
}
