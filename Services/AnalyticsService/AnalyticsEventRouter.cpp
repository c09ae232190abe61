/*
 * Sorts events into per-drive buckets behind two pipelines that are built on first use, and runs
 * the start, stop and flush sequences over them. An event goes from deliverEvent() to bucket(),
 * which finds or makes its bucket in one pipeline; that pipeline's triggers send it later.
 * process() turns the pipelines' completions into a blocking wait, and stop() and flush() are
 * sequences of such waits whose order matters. m_mutex guards just the two pipeline pointers; the
 * pipelines lock their own lists.
 */
#include "Services/AnalyticsService/AnalyticsEventRouter.h"

#include <algorithm>

#include "Common/Logger/DKLogger.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Services/AnalyticsService/Buckets/CloudConfigurationTimerBasedTrigger.h"
#include "Services/AnalyticsService/Buckets/LimitBasedTrigger.h"
#include "Services/AnalyticsService/Buckets/Senders/BigQueryAnalyticsSender.h"
#include "Services/AnalyticsService/Buckets/Senders/LocalEventsAnalyticsSender.h"
#include "Services/AnalyticsService/Buckets/TimerBasedTrigger.h"

namespace {

constexpr const char* kErrorDomain = "AnalyticsEventRouter";

// All or nothing: the first bad element fails the whole read. With three elements of which the
// second has no "kind", the result is error 3 and the first descriptor is discarded with it.
Expected<std::vector<AnalyticsEventDescriptor>> readArchive(const std::filesystem::path& path, std::size_t maxBytes)
{
    std::error_code sizeError;
    auto size = std::filesystem::file_size(path, sizeError);
    if (sizeError)
        return makeUnexpected(Error::make(kErrorDomain, sizeError.value(), path.string() + ": " + sizeError.message()));
    // Checked before reading, so an oversized file is never brought into memory. The limit itself
    // is allowed: at 67108864 bytes a file of that size is read, one byte more is refused.
    if (size > maxBytes)
        return makeUnexpected(Error::make(kErrorDomain, 1, "The archive of " + std::to_string(size) + " bytes is larger than " +
                                                               std::to_string(maxBytes) + " bytes"));
    auto bytes = readWholeFile(path);
    if (!bytes)
        return makeUnexpected(bytes.error());
    auto root = PropertyList::parse(*bytes);
    if (!root)
        return makeUnexpected(root.error());
    if (!root->is_array())
        return makeUnexpected(Error::make(kErrorDomain, 2, "typeMismatch(expected an array of descriptors)"));
    std::vector<AnalyticsEventDescriptor> descriptors;
    for (const auto& element : *root) {
        // The tests short-circuit in this order, so the element is indexed only once it is known
        // to be an object that has the key.
        if (!element.is_object() || !element.contains("kind") || !element["kind"].is_string())
            return makeUnexpected(Error::make(kErrorDomain, 3, "keyNotFound(kind)"));
        auto data = element.contains("data") ? PropertyList::dataValue(element["data"]) : std::nullopt;
        if (!data)
            return makeUnexpected(Error::make(kErrorDomain, 3, "keyNotFound(data)"));
        descriptors.push_back({element["kind"].get<std::string>(), std::string(data->begin(), data->end())});
    }
    return descriptors;
}

}  // namespace

AnalyticsEventRouter::AnalyticsEventRouter(std::shared_ptr<OVBackendProvider> backendProvider,
                                           std::shared_ptr<OVDrivesProvider> drivesProvider, std::shared_ptr<Logger> logger,
                                           const AnalyticsEventCoder& coder, std::shared_ptr<AnalyticsBucketRegistry> registry,
                                           std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol> cloudConfigurationUpdatesNotifier,
                                           std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                           AnalyticsRouterSettings settings)
    : m_backendProvider(std::move(backendProvider)),
      m_drivesProvider(std::move(drivesProvider)),
      m_logger(std::move(logger)),
      m_coder(coder),
      m_registry(std::move(registry)),
      m_notifier(std::move(cloudConfigurationUpdatesNotifier)),
      m_connectionMonitor(std::move(connectionMonitor)),
      m_settings(std::move(settings))
{
}

// Runs in the destructor's body, while the members that stop() uses still exist; the coder, held
// by reference, must also still be alive here.
AnalyticsEventRouter::~AnalyticsEventRouter()
{
    stop();
}

std::shared_ptr<AnalyticsEventPipeline> AnalyticsEventRouter::bigQueryPipeline()
{
    std::shared_ptr<AnalyticsEventPipeline> pipeline;
    std::shared_ptr<TimerBasedTrigger> trigger;
    {
        MutexLock lock(m_mutex);
        // Only the caller that creates the pipeline gets past this return, so the timer trigger
        // below is added exactly once.
        if (m_bigQueryPipeline)
            return m_bigQueryPipeline;
        m_bigQueryPipeline = AnalyticsEventPipeline::create(
            DispatchQueue::createSerial("com.orvane.analytics-pipeline"),
            std::make_unique<BigQueryAnalyticsSender>(m_backendProvider, m_drivesProvider, m_connectionMonitor, m_logger),
            m_logger, m_connectionMonitor, m_registry, m_settings.maxArchiveBytes);
        pipeline = m_bigQueryPipeline;
        trigger = std::make_shared<TimerBasedTrigger>(m_settings.bigQueryPeriod, m_settings.timerQueue);
    }
    // Done after m_mutex is released, because add() takes the pipeline's own lock; the router's
    // lock is not held across that call.
    pipeline->add(trigger);
    return pipeline;
}

// Built like the other pipeline, but its timer trigger is also given the notifier and the drives
// provider, and is registered as an observer of cloud configuration updates when there is a
// notifier.
std::shared_ptr<AnalyticsEventPipeline> AnalyticsEventRouter::localEventsPipeline()
{
    std::shared_ptr<AnalyticsEventPipeline> pipeline;
    std::shared_ptr<CloudConfigurationTimerBasedTrigger> trigger;
    {
        MutexLock lock(m_mutex);
        if (m_localEventsPipeline)
            return m_localEventsPipeline;
        m_localEventsPipeline = AnalyticsEventPipeline::create(
            DispatchQueue::createSerial("com.orvane.analytics-pipeline"),
            std::make_unique<LocalEventsAnalyticsSender>(m_backendProvider, m_drivesProvider, m_connectionMonitor, m_logger),
            m_logger, m_connectionMonitor, m_registry, m_settings.maxArchiveBytes);
        pipeline = m_localEventsPipeline;
        trigger = std::make_shared<CloudConfigurationTimerBasedTrigger>(m_notifier, m_drivesProvider, m_settings.timerQueue,
                                                                        m_settings.localReadDefaultPeriod);
    }
    if (m_notifier)
        m_notifier->registerObserver(trigger);
    pipeline->add(trigger);
    return pipeline;
}

std::shared_ptr<AnalyticsBucket> AnalyticsEventRouter::bucket(const std::string& driveId, bool isLocal)
{
    // Tested before a pipeline is asked for, so a malformed id creates no pipeline, storage or
    // file name.
    if (!isUUIDString(driveId))
        return nullptr;
    auto pipeline = isLocal ? localEventsPipeline() : bigQueryPipeline();
    auto id = isLocal ? BucketId::localEvent(driveId) : BucketId::perDrive(driveId);
    bool created = false;
    // The maker runs inside the pipeline's locked step, so it only builds objects. The limit
    // trigger is added afterwards, since add() needs the same lock.
    auto bucket = pipeline->findOrCreate(id, m_settings.maxBuckets, [&] {
        auto storage = std::make_unique<AnalyticsBucketStorage>(id, m_settings.eventsFolder, m_settings.limit);
        return AnalyticsBucket::create(std::move(storage), m_settings.maxEventCount);
    }, &created);
    // `created` is true just for the call that made the bucket; without it every later event would
    // add another limit trigger to the pipeline. Local buckets get none and depend on their
    // pipeline's timer.
    if (bucket && created && !isLocal) {
        auto trigger = std::make_shared<LimitBasedTrigger>(bucket, m_settings.limit, m_settings.limitPause);
        bucket->setDelegate(trigger);
        pipeline->add(trigger);
    }
    // The id has passed its check, so no bucket means that the list is full. With a maximum of 64,
    // the 65th drive of a pipeline is refused while the 64 already there go on receiving events.
    if (!bucket && m_logger)
        m_logger->error("Too many analytics buckets, event dropped", {{"bucketId", id.text()}, {"maximum", m_settings.maxBuckets}});
    return bucket;
}

void AnalyticsEventRouter::deliverEvent(const std::shared_ptr<AnalyticsEvent>& event)
{
    if (!event)
        return;
    // Built only when debug records are kept: the log form costs more than filing the event.
    if (m_logger && DKLogger::globalLogLevel() >= DKLoggerLevelDebug)
        m_logger->debug("New event created", event->jsonRepresentation());
    auto type = event->eventType();
    std::vector<std::shared_ptr<AnalyticsBucket>> buckets;
    auto add = [&](const std::string& driveId, bool isLocal) {
        // Repeats the check of bucket(), which returns null without logging, so that the record
        // can name the event's kind.
        if (!isUUIDString(driveId)) {
            if (m_logger)
                m_logger->error("Event dropped: its drive id is not a drive's", {{"kind", event->kind()}, {"driveId", driveId}});
            return;
        }
        if (auto found = bucket(driveId, isLocal))
            buckets.push_back(std::move(found));
    };
    switch (type.base) {
    case AnalyticsEventType::Base::perDrive:
        add(type.driveId, false);
        break;
    case AnalyticsEventType::Base::localEvent:
        add(type.driveId, true);
        break;
    case AnalyticsEventType::Base::general:
        // A general event is copied to no bucket of its own but filed once per configured drive:
        // two drives give two per-drive buckets holding the same event. Without a provider or
        // drives it goes nowhere.
        if (m_drivesProvider)
            for (const auto& drive : m_drivesProvider->configuredDrives())
                if (drive)
                    add(drive->driveUUID, false);
        break;
    }
    for (const auto& bucket : buckets)
        bucket->append(event);
}

// The queued block captures the coder by reference, so the coder must outlive the bucket's queue.
// The logger and the size limit are captured by value, so the block does not need the router.
void AnalyticsEventRouter::loadArchive(const std::shared_ptr<AnalyticsBucket>& bucket, const AnalyticsEventCoder& coder,
                                       const std::shared_ptr<Logger>& logger)
{
    auto maxBytes = m_settings.maxArchiveBytes;
    bucket->perform([&coder, logger, maxBytes](AnalyticsBucketStorage& storage) {
        auto descriptors = readArchive(storage.archivePath(), maxBytes);
        std::vector<std::shared_ptr<AnalyticsEvent>> events;
        std::optional<Error> failure;
        if (!descriptors) {
            failure = descriptors.error();
        } else {
            for (const auto& descriptor : *descriptors) {
                auto event = coder.decode(descriptor);
                if (!event) {
                    failure = event.error();
                    // Events decoded so far are given up too: if the third of five fails, the
                    // first two never reach the storage.
                    break;
                }
                events.push_back(std::move(*event));
            }
        }
        if (failure) {
            if (logger)
                logger->error("Loading bucket from persistent storage failed",
                              {{"bucketId", storage.bucketId().text()}, {"error", failure->message}});
            return;
        }
        // Appending starts only after every descriptor has been decoded, which is what keeps a
        // partly readable archive out of the bucket.
        for (auto& event : events)
            storage.append(std::move(event));
        // Counts the bucket's whole content, so events that were already in it when this block ran
        // are included.
        if (storage.count() > 0 && logger)
            logger->debug("Loading bucket from persistent storage succeded",
                          {{"bucketId", storage.bucketId().text()}, {"count", storage.count()}});
    });
}

// Restoring must come between loading and clearing, as it works from the loaded entries. Clearing
// then leaves the registry to be filled again by store() at shutdown. A failed load is logged and
// does not end the start.
void AnalyticsEventRouter::start()
{
    if (auto loaded = m_registry->load(); !loaded) {
        if (m_logger)
            m_logger->error("Loading bucket registry from persistent storage failed", {{"error", loaded.error().message}});
    } else if (m_logger) {
        m_logger->debug("Loading bucket registry from persistent storage succeded", {{"count", m_registry->count()}});
    }
    m_registry->restoreBuckets(*this, m_coder, m_logger);
    if (auto cleared = m_registry->clear(); !cleared && m_logger)
        m_logger->debug("Cleaning bucket registry failed", {{"error", cleared.error().message}});
}

void AnalyticsEventRouter::process(const Step& step)
{
    auto group = DispatchGroup::create();
    for (const auto& pipeline : {bigQueryPipeline(), localEventsPipeline()}) {
        // Entered before the step, because a completion may run at once on this thread, as
        // trigger() does without a connection. Each step must call its completion exactly once, or
        // the wait below never ends or the group is unbalanced.
        group->enter();
        step(*pipeline, [group] { group->leave(); });
    }
    group->wait();
}

// Both results mean that every completion has run; false only tells that the sends had to be cut
// off to get there.
bool AnalyticsEventRouter::process(const Step& step, std::chrono::steady_clock::duration limit)
{
    auto group = DispatchGroup::create();
    for (const auto& pipeline : {bigQueryPipeline(), localEventsPipeline()}) {
        group->enter();
        step(*pipeline, [group] { group->leave(); });
    }
    if (group->wait(limit))
        return true;
    // The senders end their sends now: the group empties as the buckets' queues take their next turns.
    for (const auto& pipeline : {bigQueryPipeline(), localEventsPipeline()})
        pipeline->cancelSends();
    // Has no limit of its own: it relies on cancelSends() making every send end. Returning earlier
    // would let stop() store buckets whose sends are still running.
    group->wait();
    return false;
}

void AnalyticsEventRouter::stop() { stop(std::chrono::steady_clock::time_point::max()); }

void AnalyticsEventRouter::stop(std::chrono::steady_clock::time_point sendsEndBy)
{
    const auto now = std::chrono::steady_clock::now();
    // The comparison comes first so that a past deadline gives zero, not a negative wait. With a
    // limit of 1 s, a deadline 300 ms away gives 300 ms, and one 5 s away, or time_point::max(),
    // gives 1 s.
    const auto limit = sendsEndBy <= now ? std::chrono::steady_clock::duration::zero()
                                         : std::min(m_settings.stopSendingLimit, sendsEndBy - now);
    if (m_logger)
        m_logger->info("Stopping analytics - process all buckets");
    // Bounded, unlike a trigger's send: the application ends right after, and the sends of a service that
    // does not answer would hold it for their request time-out. What they had not delivered is stored
    // below and goes at the next start.
    bool sent = process(
        [](AnalyticsEventPipeline& pipeline, const std::function<void()>& done) { pipeline.trigger(pipeline.buckets(), done); },
        limit);
    if (!sent && m_logger)
        m_logger->warning("Stopping analytics - sending cut off, unsent events are kept for the next start",
                          {{"limitMilliseconds", std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()}});
    if (m_logger)
        m_logger->info("Stopping analytics - all buckets processed");
    // Starts only when all sends have ended, so what the buckets still hold is what was not
    // delivered. Overlapping the two could store an event that is also being sent, and send it
    // again after the next start.
    process([this](AnalyticsEventPipeline& pipeline, const std::function<void()>& done) {
        pipeline.store(pipeline.buckets(), m_coder, done);
    });
    // store() does the registering, so this count is meaningful only after it; at zero there is no
    // bucket to restore and no registry is saved.
    if (m_registry->count() == 0)
        return;
    if (auto saved = m_registry->save(); !saved) {
        if (m_logger)
            m_logger->error("Saving bucket registry to persistent storage failed", {{"error", saved.error().message}});
        return;
    }
    if (m_logger)
        m_logger->debug("Saving bucket registry to persistent storage succeded", {{"count", m_registry->count()}});
}

// Cleanup follows whatever became of the sends: without a connection trigger() completes at once,
// and the drive's unsent events are discarded. Unlike stop(), the wait for the sends has no limit.
void AnalyticsEventRouter::flush(const std::string& driveId)
{
    if (m_logger)
        m_logger->info("Flushing analytics - process all buckets");
    // Evaluated afresh in each pass, so a bucket that appears during the sending pass is cleaned
    // up as well.
    auto ofDrive = [&driveId](AnalyticsEventPipeline& pipeline) {
        AnalyticsEventPipeline::BucketList buckets;
        for (const auto& bucket : pipeline.buckets())
            if (bucket->bucketId().driveId == driveId)
                buckets.push_back(bucket);
        return buckets;
    };
    process([&](AnalyticsEventPipeline& pipeline, const std::function<void()>& done) { pipeline.trigger(ofDrive(pipeline), done); });
    process([&](AnalyticsEventPipeline& pipeline, const std::function<void()>& done) { pipeline.cleanup(ofDrive(pipeline), done); });
    if (m_logger)
        m_logger->info("Flushing analytics - all buckets processed");
}
