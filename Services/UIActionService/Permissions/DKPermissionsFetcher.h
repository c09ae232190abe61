// The metadata the partner-integrations filter needs of selected items (cloud id, size, kind and the
// user's permission), which the file manager does not send: got by listing each item's parent folder in
// the cloud, once per folder, with a cache of ten seconds. A cached folder answers only for children it
// already lists, so a new file in a folder causes a new listing.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Cache/DKSimpleCache.h"
#include "Common/Models/Drive.h"
#include "Platform/Dispatch/DispatchQueue.h"

class OVBackendProvider;

// Owner: the UI-action service (std::shared_ptr; request callbacks hold it weakly). Thread-safe: all
// methods. The completion always runs, exactly once, on the fetcher's own serial queue, never on the
// caller's, so a caller may block its queue until it has run.
class DKPermissionsFetcher final : public std::enable_shared_from_this<DKPermissionsFetcher> {
public:
    static constexpr const char* kQueueLabel = "com.orvane.fetchers.permission";
    static constexpr auto kExpireTime = std::chrono::seconds(10);  // a folder listing answers again for this long

    // A folder entry: {"permission": text, "children": {child path (precomposed): child record}}; a child
    // record is {"id", "type": "folder"} or {"id", "type": "file", "size"}.
    using FolderEntry = nlohmann::json;
    // By parent folder path.
    using Result = std::map<std::string, FolderEntry>;
    using Completion = std::function<void(Result result)>;
    using Cache = DKSimpleCache<const FolderEntry>;

    // The fetcher of the application: a new queue and a cache whose entries stay valid kExpireTime after
    // they were stored, however often they are read.
    static std::shared_ptr<DKPermissionsFetcher> permissionsFetcherWithBackendProvider(std::shared_ptr<OVBackendProvider> backendProvider);
    DKPermissionsFetcher(std::shared_ptr<OVBackendProvider> backendProvider, std::shared_ptr<Cache> cache,
                         DispatchQueuePtr callbackQueue);

    // Lists every parent folder not answered by the cache, all at once; a folder whose listing fails is
    // left out of the result (nothing is logged). The completion runs once all listings have answered.
    void permissionsForPaths(const std::vector<std::string>& paths, const Drive& drive, Completion completion);
    // Removes every cached entry (the network went away).
    void clearCache();

    // The folder entry of a listing body: "folders" and "files" with a "path", "permission" or "Owner".
    static FolderEntry entryWithResponse(const nlohmann::json& body);
    // The cached entry under the key (lower-cased) when it is still valid and lists every child path.
    std::shared_ptr<const FolderEntry> checkCacheForPath(const std::string& key, const std::vector<std::string>& childPaths);
    // "<driveUUID>_<folder path>", lower-cased.
    static std::string cacheKey(const Drive& drive, const std::string& folderPath);

    // How many listings were asked of the cloud (for the cache's tests and the bench).
    std::size_t listingCount() const;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const std::shared_ptr<Cache> m_cache;
    const DispatchQueuePtr m_callbackQueue;
    std::atomic<std::size_t> m_listingCount{0};
};
