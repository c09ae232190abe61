/*
 * Builds one sampling profiler each for downloads, locking and metadata, and connects each to its
 * own report file. Samples are grouped by kind, a ReportGeneratingSamplesAnalyser turns the groups
 * into plain text, and a file storage appends it. A repeating timer asks the three samplers to
 * analyse on a queue of its own; writeReports does the same on the calling thread, and the
 * destructor uses it for the last reports. With a trace marker, a fan-out also sends download
 * metrics to the signpost profiler.
 */
#include "FileSystem/Diagnostics/Profiling/DaemonProfiling.h"

#include <algorithm>
#include <initializer_list>

#include "FileSystem/Diagnostics/Profiling/FileAppendingSamplerReportStorage.h"
#include "FileSystem/Diagnostics/Profiling/InstrumentsBasedDownloadProfiler.h"
#include "FileSystem/Diagnostics/Profiling/PlainSamplerReportRenderer.h"
#include "FileSystem/Diagnostics/Profiling/ReportGeneratingSamplesAnalyser.h"
#include "FileSystem/Diagnostics/Profiling/SampleStatistics.h"

namespace {

// Hands every action and event to both profilers; an action's marker collects both markers.
class DownloadMetricsFanOut final : public download::MetricsAggregator {
public:
    // Both aggregators must be non-null, since the methods below call them without a check.
    DownloadMetricsFanOut(std::shared_ptr<download::MetricsAggregator> first, std::shared_ptr<download::MetricsAggregator> second)
        : m_first(std::move(first)), m_second(std::move(second))
    {
    }
    download::ActionMarker startAction(const download::DownloadAction& action) override
    {
        // Both profilers start before the caller's work begins, so each times the action by
        // itself.
        auto first = m_first->startAction(action);
        auto second = m_second->startAction(action);
        // The returned marker owns both inner markers, so they stay alive until the caller drops
        // it. One status reaches both, in the order in which they were started.
        return {[first = std::move(first), second = std::move(second)](const download::ActionStatus& status) {
            // A marker may carry an empty function, and calling an empty std::function would
            // throw.
            if (first.onCollect)
                first.onCollect(status);
            if (second.onCollect)
                second.onCollect(status);
        }};
    }
    void report(const download::DownloadEvent& event) override
    {
        m_first->report(event);
        m_second->report(event);
    }

private:
    const std::shared_ptr<download::MetricsAggregator> m_first;
    const std::shared_ptr<download::MetricsAggregator> m_second;
};

// The text becomes the title of the kind's subgroup in the report. A new kind needs a case here
// and an entry in the list that create() passes to groupsByKind.
const char* downloadActionName(download::DownloadAction::Kind kind)
{
    using Kind = download::DownloadAction::Kind;
    switch (kind) {
    case Kind::prepare: return "prepare";
    case Kind::finalize: return "finalize";
    case Kind::store: return "store";
    case Kind::read: return "read";
    case Kind::readChunkCache: return "readChunkCache";
    case Kind::detectMissingChunks: return "detectMissingChunks";
    case Kind::downloadMissingChunks: return "downloadMissingChunks";
    case Kind::downloadChunk: return "downloadChunk";
    case Kind::storeDownloadedChunks: return "storeDownloadedChunks";
    case Kind::mergeChunks: return "mergeChunks";
    }
    // Reached only by a value that has no case above. Without a default label, a compiler can
    // still warn about an enumerator that was left out.
    return "other";
}

const char* downloadEventName(download::DownloadEvent::Kind kind)
{
    using Kind = download::DownloadEvent::Kind;
    switch (kind) {
    case Kind::downloadFailed: return "downloadFailed";
    case Kind::chunkDownloadFailed: return "chunkDownloadFailed";
    case Kind::downloadStorageHit: return "downloadStorageHit";
    case Kind::downloadStorageMiss: return "downloadStorageMiss";
    case Kind::chunkCacheHit: return "chunkCacheHit";
    case Kind::chunkCacheMiss: return "chunkCacheMiss";
    }
    return "other";
}

const char* metadataActionName(MetadataAction::Kind kind)
{
    using Kind = MetadataAction::Kind;
    switch (kind) {
    case Kind::read: return "read";
    case Kind::write: return "write";
    case Kind::update: return "update";
    case Kind::contentsOfDirectoryAtPath: return "contentsOfDirectoryAtPath";
    case Kind::contentsOfDirectoryByEntryId: return "contentsOfDirectoryByEntryId";
    case Kind::item: return "item";
    case Kind::insertItem: return "insertItem";
    case Kind::deleteItem: return "deleteItem";
    case Kind::moveFile: return "moveFile";
    case Kind::moveFolder: return "moveFolder";
    }
    return "other";
}

// Used like the other name functions: passed to groupsByKind, which calls it once for each listed
// kind.
const char* metadataEventName(MetadataEvent::Kind kind)
{
    switch (kind) {
    case MetadataEvent::Kind::itemNotFound: return "itemNotFound";
    case MetadataEvent::Kind::itemCacheHit: return "itemCacheHit";
    case MetadataEvent::Kind::itemCacheMiss: return "itemCacheMiss";
    }
    return "other";
}

// One group per kind of the payload, in the enumeration's order, under a group of all samples.
template <typename Group, typename Kind, typename Name, typename Statistics>
Group groupsByKind(const char* title, std::initializer_list<Kind> kinds, Name name, Statistics statistics)
{
    // The empty second field means no filter, so the parent group takes samples of every kind,
    // even one absent from the list.
    Group all{title, {}, {}, statistics};
    // Each subgroup captures its kind by value, because the filter runs long after this loop ends.
    // Six event kinds, for example, give one parent with six subgroups, all with the same
    // statistics as the parent.
    for (Kind kind : kinds)
        all.subgroups.push_back(Group{name(kind), [kind](const auto& sample) { return sample.payload.kind == kind; }, {}, statistics});
    return all;
}

template <typename EventPayload, typename ActionPayload>
std::vector<AnySamplesAnalyser<EventPayload, ActionPayload>> reportingTo(const std::filesystem::path& file, const char* title,
                                                                        EventSampleGroup<EventPayload> events,
                                                                        ActionSampleGroup<ActionPayload> actions)
{
    using Analyser = ReportGeneratingSamplesAnalyser<EventPayload, ActionPayload>;
    // The analyser gets one renderer, one storage and a single top-level group each for events and
    // actions. The per-kind groups travel inside those two.
    auto analyser = std::make_shared<const Analyser>(
        std::make_shared<PlainSamplerReportRenderer>(title),
        std::vector<std::shared_ptr<SamplerReportStorage>>{std::make_shared<FileAppendingSamplerReportStorage>(file)},
        std::vector<EventSampleGroup<EventPayload>>{std::move(events)},
        std::vector<ActionSampleGroup<ActionPayload>>{std::move(actions)});
    // The sampler takes a list of type-erased analysers, and the erased value shares ownership, so
    // the analyser outlives this function.
    return {AnySamplesAnalyser<EventPayload, ActionPayload>::erasing(std::move(analyser))};
}

}  // namespace

std::unique_ptr<DaemonProfiling> DaemonProfiling::create(const std::filesystem::path& logsFolder, std::chrono::seconds samplingTime,
                                                         std::shared_ptr<TraceMarkerFile> traceMarker)
{
    using DK = download::DownloadAction::Kind;
    using DE = download::DownloadEvent::Kind;
    using LK = locking::LockingAction::Kind;
    using LE = locking::LockingEvent::Kind;
    using MK = MetadataAction::Kind;
    using ME = MetadataEvent::Kind;
    // A period under a second would keep the analysis queue busy.
    samplingTime = std::max(samplingTime, std::chrono::seconds(1));
    // Taken after the clamp, so samplers and timer get the same period: a request of 0 seconds
    // gives 1 to both.
    const int seconds = static_cast<int>(samplingTime.count());
    // The constructor is private, which rules out std::make_unique. If a later step throws, the
    // destructor runs on this partly filled object, so it has to accept null members.
    std::unique_ptr<DaemonProfiling> profiling(new DaemonProfiling());

    // The list fixes the order of the subgroups in the report, independently of the switch in
    // downloadEventName.
    auto downloadEvents = groupsByKind<EventSampleGroup<download::DownloadEvent>>(
        "download events",
        {DE::downloadFailed, DE::chunkDownloadFailed, DE::downloadStorageHit, DE::downloadStorageMiss, DE::chunkCacheHit, DE::chunkCacheMiss},
        downloadEventName, samplestatistics::eventStatistics<download::DownloadEvent>());
    auto downloadActions = groupsByKind<ActionSampleGroup<download::DownloadAction>>(
        "download actions",
        {DK::prepare, DK::finalize, DK::store, DK::read, DK::readChunkCache, DK::detectMissingChunks, DK::downloadMissingChunks,
         DK::downloadChunk, DK::storeDownloadedChunks, DK::mergeChunks},
        downloadActionName, samplestatistics::actionStatistics<download::DownloadAction>());
    // The concrete type is kept in m_download because the timer and writeReports need its
    // sampler(), which they couldn't reach through the MetricsAggregator interface.
    profiling->m_download = std::make_shared<SamplingBasedDownloadProfiler>(std::make_shared<DownloadSampler>(
        "com.orvane.profiling.download", seconds,
        reportingTo(logsFolder / kDownloadReportName, "Download profile", std::move(downloadEvents), std::move(downloadActions))));
    // Without a trace marker the download engine reports straight to the sampling profiler, with
    // no fan-out in between.
    profiling->m_downloadMetrics = profiling->m_download;
    // The sampling profiler goes first in the fan-out and is the same object as m_download, so the
    // reports still cover everything the engine sends.
    if (traceMarker)
        profiling->m_downloadMetrics = std::make_shared<DownloadMetricsFanOut>(
            profiling->m_download, InstrumentsBasedDownloadProfiler::create(std::move(traceMarker)));

    // The lambda picks the LockingEvent overload of toString; the bare name of an overloaded
    // function couldn't be deduced as a template argument.
    auto lockingEvents = groupsByKind<EventSampleGroup<locking::LockingEvent>>(
        "locking events",
        {LE::lockingStorageHit, LE::lockingStorageMiss, LE::lockExpired, LE::lockingSchedulingPaused, LE::lockingSchedulingResumed},
        [](LE kind) { return locking::toString(kind); }, samplestatistics::eventStatistics<locking::LockingEvent>());
    auto lockingActions = groupsByKind<ActionSampleGroup<locking::LockingAction>>(
        "locking actions", {LK::lock, LK::unlock, LK::query, LK::fetch, LK::renew, LK::refresh},
        [](LK kind) { return locking::toString(kind); }, samplestatistics::actionStatistics<locking::LockingAction>());
    profiling->m_locking = std::make_shared<SamplingBasedFileLockingProfiler>(std::make_shared<FileLockingSampler>(
        "com.orvane.profiling.locking", seconds,
        reportingTo(logsFolder / kLockingReportName, "Locking profile", std::move(lockingEvents), std::move(lockingActions))));

    // The metadata part repeats the pattern: groups by kind, then a sampler with its own queue
    // label and its own report file.
    auto metadataEvents = groupsByKind<EventSampleGroup<MetadataEvent>>(
        "metadata events", {ME::itemNotFound, ME::itemCacheHit, ME::itemCacheMiss}, metadataEventName,
        samplestatistics::eventStatistics<MetadataEvent>());
    auto metadataActions = groupsByKind<ActionSampleGroup<MetadataAction>>(
        "metadata actions",
        {MK::read, MK::write, MK::update, MK::contentsOfDirectoryAtPath, MK::contentsOfDirectoryByEntryId, MK::item,
         MK::insertItem, MK::deleteItem, MK::moveFile, MK::moveFolder},
        metadataActionName, samplestatistics::actionStatistics<MetadataAction>());
    profiling->m_metadata = std::make_shared<MetadataStorageProfiler>(std::make_shared<MetadataSampler>(
        "com.orvane.profiling.metadata", seconds,
        reportingTo(logsFolder / kMetadataReportName, "Metadata storage profile", std::move(metadataEvents), std::move(metadataActions))));

    // The timer holds the samplers only weakly through the profilers it was given.
    std::weak_ptr<SamplingBasedDownloadProfiler> download = profiling->m_download;
    // A strong reference here would let the timer's task keep a profiler alive after its other
    // owners had released it.
    std::weak_ptr<SamplingBasedFileLockingProfiler> locks = profiling->m_locking;
    std::weak_ptr<MetadataStorageProfiler> metadata = profiling->m_metadata;
    // The three analyses run one after another on this serial queue, apart from the threads that
    // record samples. Each lock() holds its profiler for the length of its analysis, and one that
    // is gone is skipped.
    profiling->m_timer = DispatchTimer::create(
        DispatchQueue::createSerial("com.orvane.profiling.analysis"), samplingTime, DispatchTimer::Repeat::repeating,
        [download, locks, metadata] {
            if (auto profiler = download.lock())
                profiler->sampler()->analyse();
            if (auto profiler = locks.lock())
                profiler->sampler()->analyse();
            if (auto profiler = metadata.lock())
                profiler->sampler()->analyse();
        });
    // Started last, when every profiler is in place.
    profiling->m_timer->resume();
    return profiling;
}

DaemonProfiling::~DaemonProfiling()
{
    // Cancelled before the final reports so that no further periodic run is scheduled behind them.
    // The timer is null if create() failed before making it.
    if (m_timer)
        m_timer->cancel();
    writeReports();
}

void DaemonProfiling::writeReports() const
{
    // The null checks matter when create() threw halfway: the destructor then reports only the
    // profilers that already exist.
    if (m_download)
        m_download->sampler()->analyse();
    if (m_locking)
        m_locking->sampler()->analyse();
    if (m_metadata)
        m_metadata->sampler()->analyse();
}
