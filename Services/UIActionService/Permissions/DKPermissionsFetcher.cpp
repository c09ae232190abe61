/*
 * Groups item paths by parent folder, takes each folder from the cache or lists it in the cloud,
 * and hands over one joined result. A listing body is shaped by entryWithResponse into the entry
 * that is both returned and cached, and checkCacheForPath later decides whether that entry will
 * do. The parts of one query share a Gathering, whose count of open shares tells when to deliver.
 * A share is taken before its listing starts and given up on success and failure alike; otherwise
 * the completion would run early or not at all.
 */
#include "Services/UIActionService/Permissions/DKPermissionsFetcher.h"

#include <mutex>

#include "Common/Cache/DKCacheTimeBasedExpirationPolicy.h"
#include "Common/CloudPath/CloudPath.h"
#include "Common/Collections/OVCaseInsensitiveDictionary.h"
#include "Common/Unicode/Unicode.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Platform/Dispatch/Mutex.h"

namespace {

// What the listings of one query gather; the last one to answer hands the result on.
struct Gathering {
    Mutex mutex;
    DKPermissionsFetcher::Result result GUARDED_BY(mutex);
    std::size_t pending GUARDED_BY(mutex) = 0;
    DKPermissionsFetcher::Completion completion GUARDED_BY(mutex);
    DispatchQueuePtr queue;  // set before the listings start

    void finishOne()
    {
        DKPermissionsFetcher::Completion done;
        DKPermissionsFetcher::Result result;
        {
            MutexLock lock(mutex);
            // The count falls under the lock, so one caller alone sees zero. With two listings
            // started and none answered it stands at 3; the three calls take it to 2, 1 and 0, and
            // the third delivers.
            if (--pending != 0)
                return;
            done = std::move(completion);
            result = std::move(this->result);
        }
        // Posted after the lock is released. The closure owns the completion and the result, so
        // delivery does not need the fetcher to be alive.
        queue->async([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    }
};

// The fallback also covers a value of another JSON type, on which get<std::string>() would throw.
std::string textOr(const nlohmann::json& object, const char* key, const char* fallback)
{
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
}

}  // namespace

std::shared_ptr<DKPermissionsFetcher> DKPermissionsFetcher::permissionsFetcherWithBackendProvider(
    std::shared_ptr<OVBackendProvider> backendProvider)
{
    auto cache = std::make_shared<Cache>();
    cache->setPolicy(DKCacheTimeBasedExpirationPolicy<const FolderEntry>::policyWithExpireTime(
        std::chrono::duration<double>(kExpireTime), DKCacheTimeBasedExpirationPolicy<const FolderEntry>::ResetOnAccess::no));
    return std::make_shared<DKPermissionsFetcher>(std::move(backendProvider), std::move(cache),
                                                  DispatchQueue::createSerial(kQueueLabel));
}

DKPermissionsFetcher::DKPermissionsFetcher(std::shared_ptr<OVBackendProvider> backendProvider, std::shared_ptr<Cache> cache,
                                           DispatchQueuePtr callbackQueue)
    : m_backendProvider(std::move(backendProvider)), m_cache(std::move(cache)), m_callbackQueue(std::move(callbackQueue))
{
}

std::string DKPermissionsFetcher::cacheKey(const Drive& drive, const std::string& folderPath)
{
    return Unicode::lowercased(drive.driveUUID + "_" + folderPath);
}

void DKPermissionsFetcher::permissionsForPaths(const std::vector<std::string>& paths, const Drive& drive, Completion completion)
{
    // Folders compare without regard to case; each keeps its paths in the given order.
    OVCaseInsensitiveDictionary<std::vector<std::string>> folders;
    std::vector<std::string> order;
    for (const auto& path : paths) {
        auto folder = CloudPath::parent(path);
        // The first spelling of a folder names it from here on: with parents "/Docs" and then
        // "/docs", both paths go under "/Docs", which is listed once and is the key in the result.
        if (auto* children = folders.objectForKey(folder)) {
            children->push_back(path);
        } else {
            folders.setObject({path}, folder);
            order.push_back(folder);
        }
    }
    auto gathering = std::make_shared<Gathering>();
    gathering->queue = m_callbackQueue;
    {
        MutexLock lock(gathering->mutex);
        gathering->completion = std::move(completion);
        gathering->pending = 1;  // this call's own share, given up once every listing is started
    }
    auto backend = m_backendProvider ? m_backendProvider->backendForDrive(drive) : nullptr;
    std::weak_ptr<DKPermissionsFetcher> weakSelf = weak_from_this();
    for (const auto& folder : order) {
        auto key = cacheKey(drive, folder);
        if (auto cached = checkCacheForPath(key, *folders.objectForKey(folder))) {
            // Listings started for earlier folders may already be writing their entries, so even a
            // cached one is added under the lock.
            MutexLock lock(gathering->mutex);
            gathering->result[folder] = *cached;
            continue;
        }
        // Without a backend the folder is left out, as after a failed listing, and the completion
        // still runs.
        if (!backend)
            continue;
        {
            // Counted before the request starts: an answer arriving first would use up this call's
            // own share and deliver too soon.
            MutexLock lock(gathering->mutex);
            ++gathering->pending;
        }
        ++m_listingCount;
        backend->jsonMetadata(
            std::make_shared<FolderListingRequest>(folder, true, false, false, std::nullopt),
            [weakSelf, gathering, folder, key](nlohmann::json body, ResponsePtr) {
                auto entry = std::make_shared<const FolderEntry>(entryWithResponse(body));
                {
                    MutexLock lock(gathering->mutex);
                    gathering->result[folder] = *entry;
                }
                // Stored before finishOne, so a completion that asks again can already find the
                // entry. If the fetcher is gone, only the caching is skipped.
                if (auto self = weakSelf.lock())
                    self->m_cache->setObject(entry, key);
                gathering->finishOne();
            },
            [gathering](BackendError, ResponsePtr) { gathering->finishOne(); });
    }
    // When no listing was started, this brings the count from 1 to 0 and delivers at once.
    gathering->finishOne();
}

std::shared_ptr<const DKPermissionsFetcher::FolderEntry> DKPermissionsFetcher::checkCacheForPath(
    const std::string& key, const std::vector<std::string>& childPaths)
{
    auto entry = m_cache->objectForKey(Unicode::lowercased(key));
    if (!entry || !entry->is_object())
        return nullptr;
    auto children = entry->find("children");
    if (children == entry->end() || !children->is_object())
        return nullptr;
    // One child missing rejects the whole entry: if it lists a and b and the query needs a and c,
    // the folder is listed anew.
    for (const auto& path : childPaths)
        if (!children->contains(path))
            return nullptr;
    return entry;
}

DKPermissionsFetcher::FolderEntry DKPermissionsFetcher::entryWithResponse(const nlohmann::json& body)
{
    nlohmann::json children = nlohmann::json::object();
    // An entry without children never satisfies a lookup for a path, so such a body is not reused
    // from the cache.
    if (!body.is_object())
        return {{"permission", "Owner"}, {"children", children}};
    auto add = [&](const char* listKey, const char* idKey, bool isFolder) {
        auto list = body.find(listKey);
        if (list == body.end() || !list->is_array())
            return;
        for (const auto& element : *list) {
            if (!element.is_object() || !element.contains("path") || !element["path"].is_string())
                continue;
            nlohmann::json record{{"id", textOr(element, idKey, "")}, {"type", isFolder ? "folder" : "file"}};
            if (!isFolder && element.contains("size"))
                record["size"] = element["size"];
            // Precomposing gives a name one key whichever Unicode form the listing uses. A
            // repeated path keeps the last record, and files are added after folders.
            children[Unicode::precomposed(element["path"].get<std::string>())] = std::move(record);
        }
    };
    add("folders", "folder_id", true);
    add("files", "group_id", false);
    return {{"permission", textOr(body, "permission", "Owner")}, {"children", children}};
}

void DKPermissionsFetcher::clearCache()
{
    m_cache->removeAllObjects();
}

std::size_t DKPermissionsFetcher::listingCount() const
{
    return m_listingCount;
}
