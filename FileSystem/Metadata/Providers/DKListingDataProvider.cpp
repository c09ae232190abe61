#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"

#include <cmath>
#include <map>
#include <set>

#include "Common/CloudPath/CloudPath.h"
#include "Common/FileManager/TextExtensions.h"
#include "Common/Logger/DKLogger.h"
#include "Common/TimeProfiler/DKTimeProfiler.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/Diagnostics/Analytics/DKListingNetworkAnalytics.h"
#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"

namespace {

constexpr int kListingRefusedStatus = 403;  // the service refuses to list the folder
constexpr int kFolderNotFoundStatus = 404;  // the folder is not in the cloud (its parent's listing tells)

std::string textOr(const nlohmann::json& object, const char* key, std::string fallback = {})
{
    auto found = object.find(key);
    if (found == object.end())
        return fallback;
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_number())
        return found->dump();
    return fallback;
}

std::optional<std::int64_t> integerOf(const nlohmann::json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (found->is_number_integer() || found->is_number_unsigned())
        return found->get<std::int64_t>();
    if (found->is_number_float())
        return static_cast<std::int64_t>(found->get<double>());
    if (found->is_string()) {
        try {
            return std::stoll(found->get<std::string>());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

constexpr std::size_t kMaximumNameBytes = 255;     // the longest name the kernel takes
constexpr std::size_t kDroppedEntriesLogged = 10;  // entries named in the line that reports dropped ones

// Whether a listing entry's path names one item directly in the listed folder: a path from the root
// whose last component is a plain name (not empty, "." or "..", no NUL, at most 255 bytes) and whose
// folder is the listed one (in any letter case or composition, as the service may spell it). Anything
// else would be handed to the kernel as a name it cannot look up, or put an item of another folder
// into this one.
bool isEntryOfFolder(const std::string& entryPath, const std::string& folder)
{
    if (entryPath.empty() || entryPath.front() != '/')
        return false;
    auto slash = entryPath.rfind('/');
    std::string_view name = std::string_view(entryPath).substr(slash + 1);
    if (!CloudPath::isPlainComponent(name) || name.size() > kMaximumNameBytes)
        return false;
    const std::string listed = CloudPath::withoutTrailingSlashes(folder);
    const std::string parent = slash == 0 ? std::string("/") : entryPath.substr(0, slash);
    return parent == listed || Unicode::lowercasedPrecomposed(parent) == Unicode::lowercasedPrecomposed(listed);
}

// What the timing report needs; the profiler calls back on the main queue, possibly after the provider
// is gone, so it holds this rather than the provider.
struct TimingReport {
    OVAnalytics* analytics = nullptr;
    std::string driveId;
    std::shared_ptr<DKLogger> logger;
    std::weak_ptr<DKTimeProfiler> profiler;
};

// The averages of the series in milliseconds (0 for a missing series); a listing-performance event when
// both the listing and the API series exist; then the series start again.
void reportTimings(const TimingReport& report, const DKTimeProfiler::Events& events)
{
    std::map<std::string, std::shared_ptr<DKTimeProfilerEvent>> series;
    std::string descriptions;
    for (const auto& event : events) {
        series[event->name()] = event;
        descriptions += event->description() + "\n";
    }
    DKLOG_TO(report.logger, DKLoggerLevelInfo, "all listingDataProvider performance events = " + descriptions, nullptr);
    auto milliseconds = [&](const char* name) {
        auto found = series.find(name);
        return found == series.end() ? 0.0 : static_cast<double>(found->second->average()) / 1000000.0;
    };
    auto count = [&](const char* name) {
        auto found = series.find(name);
        return found == series.end() ? 0.0 : static_cast<double>(found->second->values().size());
    };
    if (series.contains("listingCallbackTime") && series.contains("apiCallTime") && report.analytics)
        report.analytics->firePerformanceEvent(CallbackListingPerformanceAnalyticsEvent::make(
            report.driveId, count("listingCallbackTime"), count("apiCallTime"), milliseconds("apiCallTime"),
            milliseconds("listingCallbackTime"), milliseconds("listingCacheTime"), milliseconds("listingNetworkTime")));
    if (auto profiler = report.profiler.lock())
        profiler->reset();
}

// Whether the listed file is another version than the stored one: a new entry id, or the same id with
// another size or modification date (the service may keep a file's id when its bytes change in place).
// Dates are compared in whole seconds, the listing's precision.
bool isNewVersion(const FileSystemItem& stored, const FileSystemItem& listed)
{
    if (stored.entryID() != listed.entryID())
        return true;
    if (stored.size() && listed.size() && *stored.size() != *listed.size())
        return true;
    const auto seconds = [](double date) { return static_cast<std::int64_t>(std::floor(date)); };
    return stored.modificationDate() && listed.modificationDate() &&
           seconds(*stored.modificationDate()) != seconds(*listed.modificationDate());
}

}  // namespace

// Every line of the provider goes to its own logger (the shared one when it has none).
#define LISTING_LOG(level, message, params) DKLOG_TO(m_dependencies.logger, level, message, params)

DKListingDataProvider::DKListingDataProvider(Dependencies dependencies) : m_dependencies(std::move(dependencies))
{
    m_cache.setPolicy(DKCacheTimeBasedExpirationPolicy<DKListing>::policyWithExpireTime(
        kListingLifetime, DKCacheTimeBasedExpirationPolicy<DKListing>::ResetOnAccess::no, m_dependencies.now));
    if (m_dependencies.analytics) {
        auto report = std::make_shared<TimingReport>(
            TimingReport{m_dependencies.analytics, m_dependencies.driveId, m_dependencies.logger, {}});
        m_timeProfiler = DKTimeProfiler::profilerWithCallbackTimeout(
            kTimingReportInterval, [report](const DKTimeProfiler::Events& events) { reportTimings(*report, events); },
            DispatchQueue::main());
        report->profiler = m_timeProfiler;
    }
}

void DKListingDataProvider::handleUnmountNotification()
{
    if (m_timeProfiler)
        m_timeProfiler->timeoutHandler();
}

void DKListingDataProvider::collect(std::uint64_t marker, const char* name)
{
    if (m_timeProfiler)
        m_timeProfiler->collectMarker(marker, name);
}

Expected<MetadataItemSet> DKListingDataProvider::storedChildren(const std::string& path)
{
    // The root has no row of its own: its children name the parent id "0".
    if (isRootPath(path))
        return m_dependencies.metadataDb.contentsOfDirectoryWithEntryId("0", MetadataUsageContext::listing);
    return m_dependencies.metadataDb.contentsOfDirectoryAtPath(path, MetadataUsageContext::listing);
}

std::size_t DKListingDataProvider::storedNamesFingerprint(const MetadataItemSet& items)
{
    std::set<std::string> names;
    for (const auto& item : items)
        names.insert(Unicode::lowercased(item.name()));
    std::string joined;
    for (const auto& name : names)
        joined.append(name).push_back('/');
    return std::hash<std::string>{}(joined);
}

std::chrono::steady_clock::time_point DKListingDataProvider::clockNow() const
{
    return m_dependencies.now ? m_dependencies.now() : std::chrono::steady_clock::now();
}

bool DKListingDataProvider::isRootPath(const std::string& path) const
{
    return path == "/" || Unicode::lowercased(path) == Unicode::lowercased(m_dependencies.cloudStartPath);
}

std::optional<DKListing> DKListingDataProvider::listingFromStorage(const std::string& path,
                                                                   const std::optional<std::string>& etag)
{
    LISTING_LOG(DKLoggerLevelVerbose, "Loading listing from metadata storage", (nlohmann::json{{"path", path}}));
    auto marker = DKTimeProfiler::marker();
    auto items = storedChildren(path);
    collect(marker, "listingCacheTime");
    if (!items) {
        LISTING_LOG(DKLoggerLevelError, "Fetching contents of directory failed", (nlohmann::json{{"path", path}, {"error", items.error().message}}));
        return std::nullopt;
    }
    return DKListing(path, std::move(*items), etag);
}

std::optional<DKListing> DKListingDataProvider::contentsOfDirectoryAtPath(const std::string& path,
                                                                          std::optional<Error>& error)
{
    auto totalMarker = DKTimeProfiler::marker();
    LISTING_LOG(DKLoggerLevelVerbose, "Loading listing", (nlohmann::json{{"path", path}}));
    if (m_resetCache.exchange(false)) {
        m_cache.removeAllObjects();
        m_eTagsCache.removeAllObjects();
    }
    std::optional<DKListing> listing;
    if (auto cached = m_cache.objectForKey(path)) {
        if (!m_networkReachable)
            error = Error::make(kErrorDomain, kNetworkUnreachableCode, "Network unreachable for cached listing");
        listing = *cached;
    } else {
        std::optional<std::string> etag;
        if (auto remembered = m_eTagsCache.objectForKey(path))
            etag = *remembered;
        {
            // The folder's listing failed a moment ago: answered again without asking, so the look-ups
            // of one file-system call wait for a stalled service once.
            MutexLock lock(m_failuresMutex);
            if (auto failed = m_failedListings.find(path); failed != m_failedListings.end()) {
                if (clockNow() - failed->second.second < kFailedListingLifetime) {
                    error = failed->second.first;
                    collect(totalMarker, "listingCallbackTime");
                    return std::nullopt;
                }
                m_failedListings.erase(failed);
            }
        }
        if (m_networkReachable) {
            std::optional<Error> apiError;
            auto started = clockNow();
            auto apiMarker = DKTimeProfiler::marker();
            auto response = m_dependencies.apiClient.listFolder(path, etag, apiError);
            collect(apiMarker, "listingNetworkTime");
            collect(apiMarker, "apiCallTime");
            bool hasBody = response && response->responseObject && response->responseObject->is_object();
            // A 200 whose listing did not arrive whole (the connection broke) or is no listing failed too.
            if (!hasBody && !apiError && response && response->statusCode() == 200)
                apiError = response->error ? *response->error
                                           : Error::make(kErrorDomain, kListingBrokenCode, "The listing of " + path + " did not arrive");
            // Only listings the cloud answered tell how the network behaves.
            if (m_dependencies.networkAnalytics && (hasBody || !apiError))
                m_dependencies.networkAnalytics->analyseWithListingDuration(
                    std::chrono::duration_cast<std::chrono::milliseconds>(clockNow() - started).count());
            if (hasBody) {
                {
                    MutexLock lock(m_failuresMutex);
                    m_failedListings.erase(path);
                }
                bool stored = false;
                const auto namesGeneration = m_serviceNamesGeneration.load();
                listing = buildListingWithDictionary(*response->responseObject, path, etag, &stored);
                // The ETag goes with the rows it describes: a listing the storage could not take (a full
                // disk) is asked for in full next time, never answered 304 from a storage without it; nor
                // one whose spellings were dropped while it was merged.
                if (!stored || !etag || etag->empty() || namesGeneration != m_serviceNamesGeneration.load()) {
                    m_eTagsCache.removeObjectForKey(path);
                } else {
                    // What the rows hold now is what a 304 will be answered from.
                    if (auto rows = storedChildren(path))
                        m_storedNamesWithETag.setObject(std::make_shared<std::size_t>(storedNamesFingerprint(*rows)), path);
                    else
                        m_storedNamesWithETag.removeObjectForKey(path);
                    m_eTagsCache.setObject(std::make_shared<std::string>(*etag), path);
                }
            } else if (apiError && apiError->code == kListingRefusedStatus) {
                // The service refuses the folder: the refusal (with the service's message) is the answer,
                // not what the storage remembers of the folder.
                LISTING_LOG(DKLoggerLevelWarning, "Listing refused by the cloud",
                            (nlohmann::json{{"path", path}, {"error", apiError->message}}));
                m_cache.removeObjectForKey(path);
                error = std::move(apiError);
                collect(totalMarker, "listingCallbackTime");
                return std::nullopt;
            } else {
                if (apiError) {
                    LISTING_LOG(DKLoggerLevelWarning, "Listing from the cloud failed, serving the metadata storage",
                                 (nlohmann::json{{"path", path}, {"error", apiError->message}}));
                    m_cache.removeObjectForKey(path);
                }
                listing = listingFromStorage(path, etag);
                // The cloud's folder is as it was when its ETag was remembered, but the rows are not: a
                // name was dropped or added without the cloud's listing (a row removed while the file
                // stays in the cloud would be hidden from every later listing). The folder is asked for
                // in full, once.
                const bool notModified = !apiError && response && response->statusCode() == 304;
                if (notModified && listing && etag && !etag->empty()) {
                    auto remembered = m_storedNamesWithETag.objectForKey(path);
                    if (remembered && *remembered != storedNamesFingerprint(listing->items())) {
                        LISTING_LOG(DKLoggerLevelWarning, "Stored items changed under the folder's ETag: listing it in full",
                                    (nlohmann::json{{"path", path}}));
                        m_eTagsCache.removeObjectForKey(path);
                        m_storedNamesWithETag.removeObjectForKey(path);
                        return contentsOfDirectoryAtPath(path, error);
                    }
                }
                // A failed call is answered from the storage only when the storage holds the folder: its
                // rows, or the ETag of a stored listing (an empty folder). Otherwise an empty folder would be
                // a wrong answer: the failure is the answer.
                const bool holdsFolder = listing && (!listing->items().empty() || (etag && !etag->empty()));
                if (apiError && apiError->code != kFolderNotFoundStatus && !holdsFolder) {
                    {
                        MutexLock lock(m_failuresMutex);
                        m_failedListings.insert_or_assign(path, std::make_pair(*apiError, clockNow()));
                    }
                    error = std::move(apiError);
                    collect(totalMarker, "listingCallbackTime");
                    return std::nullopt;
                }
            }
        } else {
            error = Error::make(kErrorDomain, kNetworkUnreachableCode, "Network unreachable for db listing");
            listing = listingFromStorage(path, etag);
        }
        if (listing && !error) {
            // The cache keeps this listing; callers get their own copy of it below.
            auto cached = std::make_shared<DKListing>(std::move(*listing));
            m_cache.setObject(cached, path);
            listing.emplace(*cached);
        }
    }
    if (!listing) {
        collect(totalMarker, "listingCallbackTime");
        return std::nullopt;
    }
    DKListing copy = std::move(*listing);
    {
        MutexLock lock(m_uploadMutex);
        if (auto placeholders = m_uploadCache.objectForKey(path))
            copy.addItemsFromListing(*placeholders, true);
    }
    LISTING_LOG(DKLoggerLevelDebug, "Loaded listing", (nlohmann::json{{"path", path}}));
    collect(totalMarker, "listingCallbackTime");
    return copy;
}

std::optional<FileSystemItem> DKListingDataProvider::fileSystemItemAtPath(const std::string& path,
                                                                          std::optional<Error>& error)
{
    const auto folder = CloudPath::parent(path);
    // A pending cache reset, or no live listing in memory: list the folder as a listing call would.
    std::shared_ptr<DKListing> cached;
    if (!m_resetCache)
        cached = m_cache.objectForKey(folder);
    if (!cached) {
        auto listing = contentsOfDirectoryAtPath(folder, error);
        if (!listing)
            return std::nullopt;
        if (const auto* item = listing->itemForPath(path))
            return *item;
        return std::nullopt;
    }
    // Cached listings are never changed in place (a change stores a new one), so this one may be read
    // while others replace it.
    auto totalMarker = DKTimeProfiler::marker();
    LISTING_LOG(DKLoggerLevelVerbose, "Loading listing", (nlohmann::json{{"path", folder}}));
    if (!m_networkReachable)
        error = Error::make(kErrorDomain, kNetworkUnreachableCode, "Network unreachable for cached listing");
    std::optional<FileSystemItem> found;
    {
        MutexLock lock(m_uploadMutex);
        if (auto placeholders = m_uploadCache.objectForKey(folder);
            placeholders && Unicode::lowercased(placeholders->path()) == Unicode::lowercased(cached->path()))
            if (const auto* item = placeholders->itemForPath(path))
                found = *item;
    }
    if (!found)
        if (const auto* item = cached->itemForPath(path))
            found = *item;
    collect(totalMarker, "listingCallbackTime");
    return found;
}

bool DKListingDataProvider::listFolderIfNeeded(const std::string& folder)
{
    if (!m_resetCache && m_cache.objectForKey(folder))
        return true;
    // A folder listed before answers from the storage: a name it does not hold is missing at once, also
    // while the service is stalled (the kernel holds the folder's lock during the look-up). Its next
    // listing, or a cloud event, brings what changed.
    if (isPathListed(folder))
        return false;
    std::optional<Error> error;
    return contentsOfDirectoryAtPath(folder, error).has_value();
}

bool DKListingDataProvider::listFolderForMissingName(const std::string& folder)
{
    if (!m_resetCache && m_cache.objectForKey(folder))
        return false;
    return listFolderIfNeeded(folder);
}

bool DKListingDataProvider::listsFolderForMissingName(const std::string& folder)
{
    if (!m_resetCache && m_cache.objectForKey(folder))
        return false;
    return !isPathListed(folder);
}

std::optional<Error> DKListingDataProvider::recentListingFailure(const std::string& path)
{
    MutexLock lock(m_failuresMutex);
    auto failed = m_failedListings.find(path);
    if (failed == m_failedListings.end() || clockNow() - failed->second.second >= kFailedListingLifetime)
        return std::nullopt;
    return failed->second.first;
}

std::optional<DKListing> DKListingDataProvider::excludedContentsOfDirectoryAtPath(const std::string& path,
                                                                                  std::optional<Error>& error)
{
    m_eTagsCache.removeObjectForKey(path);
    return contentsOfDirectoryAtPath(path, error);
}

bool DKListingDataProvider::isPathListed(const std::string& path)
{
    if (m_resetCache)
        return false;
    auto etag = m_eTagsCache.objectForKey(path);
    return etag && !etag->empty();
}

void DKListingDataProvider::clearCacheForPath(const std::string& path)
{
    m_cache.removeObjectForKey(path);
    m_eTagsCache.removeObjectForKey(path);
}

bool DKListingDataProvider::insertFileSystemItem(const FileSystemItem& item, const std::string& folderPath)
{
    auto cached = m_cache.objectForKey(folderPath);
    if (!cached)
        return false;
    auto updated = std::make_shared<DKListing>(*cached);
    updated->addItem(item, true);
    m_cache.setObject(updated, folderPath);
    return true;
}

void DKListingDataProvider::insertCreatedFolderListing(const std::string& folderPath)
{
    if (m_resetCache || m_cache.objectForKey(folderPath))
        return;
    m_cache.setObject(std::make_shared<DKListing>(folderPath, MetadataItemSet{}, std::nullopt), folderPath);
}

bool DKListingDataProvider::insertUploadFileSystemItem(const FileSystemItem& item, const std::string& folderPath)
{
    // Placeholder listings are read and changed only under m_uploadMutex and never handed out, so they are
    // changed in place: a folder receiving thousands of new files is not copied once per file.
    MutexLock lock(m_uploadMutex);
    if (auto existing = m_uploadCache.objectForKey(folderPath)) {
        existing->addItem(item, true);
        return true;
    }
    auto created = std::make_shared<DKListing>(folderPath, MetadataItemSet{}, std::nullopt);
    created->addItem(item, true);
    m_uploadCache.setObject(created, folderPath);
    return false;
}

std::optional<FileSystemItem> DKListingDataProvider::uploadFileSystemItemAtPath(const std::string& path)
{
    MutexLock lock(m_uploadMutex);
    auto placeholders = m_uploadCache.objectForKey(CloudPath::parent(path));
    if (!placeholders)
        return std::nullopt;
    if (const auto* item = placeholders->itemForPath(path))
        return *item;
    return std::nullopt;
}

void DKListingDataProvider::removeUploadForPath(const std::string& path)
{
    MutexLock lock(m_uploadMutex);
    if (auto placeholders = m_uploadCache.objectForKey(CloudPath::parent(path)))
        placeholders->removeItem(FileSystemItem(path, std::nullopt, "", "", FileSystemItemType::file, ""));
}

void DKListingDataProvider::removeUploadsForItems(const MetadataItemSet& items, const std::string& folderPath)
{
    MutexLock lock(m_uploadMutex);
    if (auto placeholders = m_uploadCache.objectForKey(folderPath))
        placeholders->removeItems(items);
}

std::vector<std::string> DKListingDataProvider::uploadPathsForPath(const std::string& folderPath)
{
    MutexLock lock(m_uploadMutex);
    auto placeholders = m_uploadCache.objectForKey(folderPath);
    return placeholders ? placeholders->paths() : std::vector<std::string>{};
}

void DKListingDataProvider::connectionStateChanged(bool networkReachable, bool hybridConnected)
{
    m_resetCache = true;
    m_networkReachable = networkReachable;
    bool hybridChanged = m_hybridConnected.exchange(hybridConnected) != hybridConnected;
    LISTING_LOG(DKLoggerLevelDebug, "Cancel: Listing connection state changed",
               (nlohmann::json{{"network_reachable", networkReachable}, {"hybrid_connected", hybridConnected}}));
    if (hybridChanged)
        m_dependencies.apiClient.cancelListingTasks();
}

DKListingDataProvider::ParsedListing DKListingDataProvider::parsedListing(const nlohmann::json& body, const std::string& path,
                                                                         const std::string& parentId, const EntryObserver& observe)
{
    ParsedListing parsed;
    // Entries that are not plain names in this folder are left out.
    auto accepted = [&](const std::string& entryPath) {
        if (isEntryOfFolder(entryPath, path))
            return true;
        if (++parsed.droppedCount <= kDroppedEntriesLogged)
            parsed.dropped.push_back(entryPath);
        return false;
    };
    // The files of a folder mostly share a few modification dates (written together): each text is read once.
    const std::string* lastModifiedText = nullptr;
    std::optional<std::chrono::system_clock::time_point> lastModifiedDate;
    if (auto files = body.find("files"); files != body.end() && files->is_array()) {
        for (const auto& file : *files) {
            if (!file.is_object())
                continue;
            const std::string listed = textOr(file, "path");
            std::string entryPath = Unicode::precomposed(listed);
            if (!accepted(entryPath))
                continue;
            std::optional<std::string> groupId;
            if (file.contains("group_id") && file["group_id"].is_string())
                groupId = file["group_id"].get<std::string>();
            FileSystemItem item(std::move(entryPath), groupId, textOr(file, "entry_id"), parentId,
                                FileSystemItemType::file, textOr(file, "uploaded_by"));
            if (auto size = integerOf(file, "size"))
                item.setSize(static_cast<std::uint64_t>(std::max<std::int64_t>(*size, 0)));
            if (auto modified = file.find("last_modified"); modified != file.end() && modified->is_string()) {
                const auto& text = modified->get_ref<const std::string&>();
                if (!lastModifiedText || *lastModifiedText != text) {
                    lastModifiedDate = dateFromRFC1123(text);
                    lastModifiedText = &text;
                }
                if (lastModifiedDate)
                    item.setModificationDate(std::chrono::duration<double>(lastModifiedDate->time_since_epoch()).count());
            }
            if (auto uploaded = integerOf(file, "uploaded"))
                item.setCreationDate(static_cast<double>(*uploaded / 1000));
            if (observe)
                observe(listed, item, file);
            parsed.items.insert(std::move(item));
        }
    }
    if (auto folders = body.find("folders"); folders != body.end() && folders->is_array()) {
        for (const auto& folder : *folders) {
            if (!folder.is_object())
                continue;
            const std::string listed = textOr(folder, "path");
            std::string entryPath = Unicode::precomposed(listed);
            if (!accepted(entryPath))
                continue;
            FileSystemItem item(std::move(entryPath), std::string(), textOr(folder, "folder_id"), parentId,
                                FileSystemItemType::folder, "");
            if (auto modified = integerOf(folder, "lastModified"))
                item.setModificationDate(static_cast<double>(*modified / 1000));
            if (auto uploaded = integerOf(folder, "uploaded"))
                item.setCreationDate(static_cast<double>(*uploaded / 1000));
            if (observe)
                observe(listed, item, folder);
            parsed.items.insert(std::move(item));
        }
    }
    return parsed;
}

DKListing DKListingDataProvider::listingWithDictionary(const nlohmann::json& body, const std::string& path,
                                                       const std::optional<std::string>& etag)
{
    const std::string parentId = isRootPath(path) ? std::string("0") : textOr(body, "folder_id");
    auto parsed = parsedListing(body, path, parentId, [&](const std::string& listed, const FileSystemItem& item, const nlohmann::json& entry) {
        noteServiceName(item.path(), listed);
        if (item.type() != FileSystemItemType::file)
            return;
        if (entry.contains("locked")) {
            if (m_dependencies.delegate)
                m_dependencies.delegate->didDiscoverLockInfo(*this, entry, item.path());
        } else {
            LISTING_LOG(DKLoggerLevelError, "Missing locking info in listing data.", (nlohmann::json{{"path", item.path()}}));
        }
    });
    if (parsed.droppedCount > 0)
        LISTING_LOG(DKLoggerLevelWarning, "Dropped listing entries that are not names in the listed folder",
                    (nlohmann::json{{"path", path}, {"count", parsed.droppedCount}, {"entries", parsed.dropped}}));
    return DKListing(path, std::move(parsed.items), etag);
}

void DKListingDataProvider::noteServiceName(const std::string& composedPath, const std::string& listed)
{
    bool dropped = false;
    {
        MutexLock lock(m_serviceNamesMutex);
        if (listed == composedPath) {
            if (!m_serviceNames.empty())
                m_serviceNames.erase(Unicode::lowercased(composedPath));
            return;
        }
        // The service's own spelling is shown only when it is a plain name too.
        auto slash = listed.rfind('/');
        std::string name = slash == std::string::npos ? listed : listed.substr(slash + 1);
        if (name.empty() || name.size() > kMaximumNameBytes || name.find('\0') != std::string::npos ||
            Unicode::precomposed(name) != composedPath.substr(composedPath.rfind('/') + 1))
            return;
        if (m_serviceNames.size() >= m_dependencies.serviceNamesLimit) {
            m_serviceNames.clear();
            ++m_serviceNamesGeneration;
            dropped = true;
        }
        m_serviceNames[Unicode::lowercased(composedPath)] = std::move(name);
    }
    // The folders whose spellings went are answered in full next time, not 304 from the storage, which
    // keeps only composed paths (the folder being merged forgets its ETag by the generation).
    if (dropped)
        m_eTagsCache.removeAllObjects();
}

std::optional<std::string> DKListingDataProvider::serviceNameForPath(const std::string& path) const
{
    MutexLock lock(m_serviceNamesMutex);
    if (m_serviceNames.empty())
        return std::nullopt;
    auto found = m_serviceNames.find(Unicode::lowercased(path));
    if (found == m_serviceNames.end())
        return std::nullopt;
    return found->second;
}

DKListing DKListingDataProvider::buildListingWithDictionary(const nlohmann::json& body, const std::string& path,
                                                            const std::optional<std::string>& etag, bool* stored)
{
    DKListing listing = listingWithDictionary(body, path, etag);
    MetadataItemSet deleted;
    // Of those, the items the cloud still holds while the drive hides them: a removal the batched deletes
    // have not sent, a file moved aside to a temporary name while a program saves it. They are not lost:
    // their rows stay, as the cloud lists them, so that a name taken back, or removed for good, acts on
    // the cloud's item (its entry id), and is not taken for a new file the cloud does not have.
    MetadataItemSet hidden;
    if (auto* container = m_dependencies.pathDeleteContainer) {
        for (const auto& item : listing.items()) {
            std::optional<double> date;
            if (item.uploadedBy() != m_dependencies.userName)
                date = item.creationDate();
            if (container->isPathMarkedDeleted(item.path(), date)) {
                deleted.insert(item);
                if (container->isPathScheduledForDelete(item.path()))
                    hidden.insert(item);
            }
        }
    }
    removeUploadsForItems(listing.items(), path);
    listing.removeItems(deleted);
    if (auto* container = m_dependencies.pathDeleteContainer)
        container->invalidateDeletedPaths();

    auto& storage = m_dependencies.metadataDb;
    MetadataItemSet storedItems;
    const auto writesBeforeRead = storage.writeCount();
    bool storedItemsRead = false;
    if (auto children = storedChildren(path)) {
        storedItems = std::move(*children);
        storedItemsRead = true;
    } else
        LISTING_LOG(DKLoggerLevelError, "Fetching contents of cached directory failed",
                   (nlohmann::json{{"path", path}, {"error", children.error().message}}));

    // Everything the listing changes in the storage goes in one transaction, and the caller remembers the
    // ETag only when it went in: a folder whose rows are missing is never answered 304 from the storage.
    MetadataListingChanges changes;
    MetadataItemSet changedFiles, lostFiles, lostFolders;
    for (const auto& old : storedItems) {
        const FileSystemItem* listed = listing.itemForPath(old.path());
        if (!listed) {
            if (!hidden.contains(old))
                (old.type() == FileSystemItemType::file ? lostFiles : lostFolders).insert(old);
            continue;
        }
        if (listed->type() == FileSystemItemType::folder) {
            if (old.name() != listed->name())
                changes.renamedFolders.emplace_back(old.path(), listed->path());
            if (old.entryID() != listed->entryID()) {
                LISTING_LOG(DKLoggerLevelDebug, "Folder entryId has changed - updating children",
                           (nlohmann::json{{"path", listed->path()}, {"oldEntryID", old.entryID()}, {"entryId", listed->entryID()}}));
                changes.changedEntryIds.emplace_back(listed->entryID(), old.entryID());
            }
            continue;
        }
        if (isNewVersion(old, *listed))
            changedFiles.insert(*listed);
        if (m_dependencies.fileHandleProvider && m_dependencies.fileHandleProvider->isFileOpenedWithPath(old.path())) {
            // An open file keeps what the storage knows of it.
            FileSystemItem kept = old;
            if (old.parentFolderID() != listed->parentFolderID()) {
                LISTING_LOG(DKLoggerLevelError, "Listing parentFolderID mismatch",
                           (nlohmann::json{{"path", old.path()}, {"oldParentFolderID", old.parentFolderID()},
                                           {"currentParentFolderID", listed->parentFolderID()}}));
                kept = FileSystemItem(old.path(), old.groupID(), old.entryID(), listed->parentFolderID(), listed->type(),
                                      old.uploadedBy());
                kept.setModificationDate(old.modificationDate());
                kept.setSize(old.size());
            }
            listing.addItem(kept, true);
        }
    }
    if (!listing.items().empty()) {
        changes.listedItems = &listing.items();
        if (!isRootPath(path))
            if (auto folder = folderWithEntryId(path, textOr(body, "folder_id")))
                changes.items.insert(std::move(*folder));
    }
    changes.items.insert(hidden.begin(), hidden.end());
    changes.lostFiles.assign(lostFiles.begin(), lostFiles.end());
    // Rows that already hold what the cloud lists are left as they are.
    if (storedItemsRead) {
        changes.readRows = &storedItems;
        changes.readRowsWriteCount = writesBeforeRead;
    }
    if (auto written = storage.storeListing(changes, MetadataUsageContext::listing); !written) {
        LISTING_LOG(DKLoggerLevelError, "Error inserting items in metadata storage",
                   (nlohmann::json{{"path", path}, {"itemsCount", std::to_string(listing.items().size())},
                                   {"error", written.error().message}}));
        if (stored)
            *stored = false;
    } else if (stored) {
        *stored = true;
    }
    for (const auto& folder : lostFolders)
        m_eTagsCache.removeObjectForKey(folder.path());
    if (auto* delegate = m_dependencies.delegate) {
        delegate->didLoseFiles(*this, lostFiles);
        delegate->didLoseDirectories(*this, lostFolders);
        delegate->didUpdateFiles(*this, changedFiles, path);
    }
    return listing;
}

std::optional<FileSystemItem> DKListingDataProvider::folderWithEntryId(const std::string& path, const std::string& entryId)
{
    auto stored = m_dependencies.metadataDb.itemAtPath(path, MetadataUsageContext::listing);
    if (!stored || stored->entryID() == entryId)
        return std::nullopt;
    LISTING_LOG(DKLoggerLevelDebug, "EntryId has changed - updating item",
               (nlohmann::json{{"path", path}, {"oldEntryID", stored->entryID()}, {"entryId", entryId}}));
    return stored->updatingWithNewEntryId(entryId, stored->groupID());
}

void DKListingDataProvider::updateEntryIDForPath(const std::string& path, const std::string& entryId)
{
    auto updated = folderWithEntryId(path, entryId);
    if (!updated)
        return;
    if (auto inserted = m_dependencies.metadataDb.insertLearnedItem(*updated, MetadataUsageContext::listing); !inserted)
        LISTING_LOG(DKLoggerLevelError, "Error updating item's entryId", (nlohmann::json{{"path", path}, {"error", inserted.error().message}}));
}
