// The storage API over the cloud client: each call is one request object sent through the backend,
// waited for without a time limit of its own (the request's time-out ends a hung request), and mapped
// from HTTP statuses to results. A 401 on listing, move, delete and create folder tells the owner that
// the service rejected the access token.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "FileSystem/Metadata/Providers/StorageWebAPI.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. The backend's callbacks must run on another thread than the caller's.
class CFSWebAPI final : public StorageWebAPI {
public:
    static constexpr const char* kErrorDomain = "com.orvane.networking";

    // `rejectAuthentication` runs (on the calling thread) after a 401 on the calls named above.
    // `requestTimeout`: the time-out of every request sent here in place of each request's own (how long a
    // file-system call waits for a stalled service); none: the requests' own.
    // `listingAnswered` (may be empty) is told the path and the answer of every listing served with 200,
    // on the calling thread (the appliance marks the folders it keeps synced in its answers' headers).
    using ListingObserver = std::function<void(const std::string& path, const URLResponse& response)>;
    CFSWebAPI(std::shared_ptr<OVBackendService> backend, std::function<void()> rejectAuthentication,
              std::optional<std::chrono::duration<double>> requestTimeout = std::nullopt,
              ListingObserver listingAnswered = nullptr);

    std::optional<CFSWebAPIResponse> listFolder(const std::string& path, std::optional<std::string>& eTag,
                                                std::optional<Error>& error) override;
    std::optional<nlohmann::json> checkIfAuthorized(const std::string& user, const std::string& path,
                                                    bool& itemExists, std::optional<Error>& error) override;
    bool moveItemAtPath(const std::string& source, const std::string& destination, std::optional<Error>& error) override;
    CFSWebAPIResponse deleteItemAtPath(const std::string& path) override;
    CFSWebAPIResponse createFolderAtPath(const std::string& path) override;
    void cancelListingTasks() override;

    // Sends one request and waits for its answer.
    CFSWebAPIResponse syncMetadata(RequestPtr request, bool cancelable = false);

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
    const std::function<void()> m_rejectAuthentication;
    const std::optional<std::chrono::duration<double>> m_requestTimeout;
    const ListingObserver m_listingAnswered;
    Mutex m_mutex;
    // Guarded by m_mutex: the running listing tasks by task identifier.
    std::map<std::uint64_t, URLSessionTaskPtr> m_cancelableListingTasks GUARDED_BY(m_mutex);
};
