/*
 * Carries the list of stored buckets from one run to the next. At shutdown add collects ids and
 * save writes them; at start-up load fills the list, restoreBuckets walks it and clear empties it
 * and deletes the file, in that order, since clear leaves nothing to restore. File work and router
 * calls use a copy of the list or a local one, so the mutex is held just for short list
 * operations.
 */
#include "Services/AnalyticsService/Buckets/AnalyticsBucketRegistry.h"

#include "Components/AnalyticsEvents/AnalyticsEventType.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Identifiers/UUIDString.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/PropertyList/PropertyList.h"
#include "Services/AnalyticsService/AnalyticsEventRouter.h"
#include "Services/AnalyticsService/Buckets/AnalyticsPaths.h"

namespace {

constexpr const char* kErrorDomain = "AnalyticsBucketRegistry";

// All or nothing: one element that is not a bucket id fails the whole list, which is how load
// notices the older form. An empty array gives an empty list.
Expected<std::vector<BucketId>> decodeIds(const nlohmann::json& root)
{
    if (!root.is_array())
        return makeUnexpected(Error::make(kErrorDomain, 1, "typeMismatch(expected an array)"));
    std::vector<BucketId> ids;
    for (const auto& element : root) {
        auto id = BucketId::fromKeyed(element);
        if (!id)
            return makeUnexpected(id.error());
        ids.push_back(std::move(*id));
    }
    return ids;
}

Status removeIfExists(const std::filesystem::path& path)
{
    std::error_code error;
    // remove reports a missing file by returning false without setting the error, so just real
    // failures reach the branch below.
    std::filesystem::remove(path, error);
    if (error)
        return makeUnexpected(Error::make(kErrorDomain, error.value(), path.string() + ": " + error.message()));
    return {};
}

}  // namespace

AnalyticsBucketRegistry::AnalyticsBucketRegistry(std::filesystem::path eventsFolder)
    : m_eventsFolder(std::move(eventsFolder))
{
}

// Tries the current form first and the older one when that fails. A read, parse or decode error
// returns before the list is replaced, so the ids held so far survive it. The registry file itself
// is left in place.
Status AnalyticsBucketRegistry::load()
{
    (void)ApplicationSupportPaths::createDirectories(m_eventsFolder);
    auto path = AnalyticsPaths::registryFile(m_eventsFolder);
    if (!ApplicationSupportPaths::itemExists(path))
        return {};
    auto bytes = readWholeFile(path);
    if (!bytes)
        return makeUnexpected(bytes.error());
    auto root = PropertyList::parse(*bytes);
    if (!root)
        return makeUnexpected(root.error());
    std::vector<BucketId> ids;
    bool legacy = false;
    if (auto current = decodeIds(*root)) {
        ids = std::move(*current);
    } else {
        // The older form: event types, whose general entries had a bucket file of their own.
        if (!root->is_array())
            return makeUnexpected(current.error());
        for (const auto& element : *root) {
            auto type = AnalyticsEventType::fromKeyed(element);
            if (!type)
                return makeUnexpected(type.error());
            // Types of another base add no id: a list of one general, one per-drive and one
            // local-event type gives two ids.
            if (type->base == AnalyticsEventType::Base::perDrive)
                ids.push_back(BucketId::perDrive(type->driveId));
            else if (type->base == AnalyticsEventType::Base::localEvent)
                ids.push_back(BucketId::localEvent(type->driveId));
        }
        legacy = true;
    }
    // The drive id becomes part of a file name unchanged, so ids of another shape are removed
    // before anything builds a path from them.
    std::erase_if(ids, [](const BucketId& id) { return !isUUIDString(id.driveId); });
    {
        MutexLock lock(m_mutex);
        m_bucketsIds = std::move(ids);
    }
    if (legacy) {
        (void)ApplicationSupportPaths::createDirectories(AnalyticsPaths::bucketsFolder(m_eventsFolder));
        // The new list is already in place here, so a failed delete returns an error although the
        // ids were loaded.
        return removeIfExists(AnalyticsPaths::legacyGeneralArchiveFile(m_eventsFolder));
    }
    return {};
}

// Loops over a copy, so the router is called without the mutex held. An id for which the router
// gives no bucket is passed over.
void AnalyticsBucketRegistry::restoreBuckets(AnalyticsEventRouter& router, const AnalyticsEventCoder& coder,
                                             const std::shared_ptr<Logger>& logger)
{
    std::vector<BucketId> restored;
    for (const auto& id : bucketsIds()) {
        // A file may list an id twice; its archive is loaded once.
        if (std::find(restored.begin(), restored.end(), id) != restored.end())
            continue;
        restored.push_back(id);
        auto bucket = router.bucket(id.driveId, id.isLocal());
        if (bucket)
            router.loadArchive(bucket, coder, logger);
    }
}

Status AnalyticsBucketRegistry::clear()
{
    {
        MutexLock lock(m_mutex);
        m_bucketsIds.clear();
    }
    (void)ApplicationSupportPaths::createDirectories(m_eventsFolder);
    return removeIfExists(AnalyticsPaths::registryFile(m_eventsFolder));
}

void AnalyticsBucketRegistry::add(const BucketId& id)
{
    // Listed once: a bucket stored by two stops must not be loaded twice.
    MutexLock lock(m_mutex);
    // Search and insertion share one lock; otherwise two threads adding the same id could both
    // miss it and list it twice.
    if (std::find(m_bucketsIds.begin(), m_bucketsIds.end(), id) == m_bucketsIds.end())
        m_bucketsIds.push_back(id);
}

Status AnalyticsBucketRegistry::save() const
{
    auto ids = bucketsIds();
    // An empty list also leaves a file from an earlier save untouched; clear is what deletes it.
    if (ids.empty())
        return {};
    nlohmann::json root = nlohmann::json::array();
    for (const auto& id : ids)
        root.push_back(id.keyed());
    auto bytes = PropertyList::serialize(root, PropertyList::Format::binary);
    if (!bytes)
        return makeUnexpected(bytes.error());
    (void)ApplicationSupportPaths::createDirectories(m_eventsFolder);
    return writeFileAtomically(AnalyticsPaths::registryFile(m_eventsFolder), *bytes);
}

std::size_t AnalyticsBucketRegistry::count() const
{
    MutexLock lock(m_mutex);
    return m_bucketsIds.size();
}

std::vector<BucketId> AnalyticsBucketRegistry::bucketsIds() const
{
    MutexLock lock(m_mutex);
    return m_bucketsIds;
}
