// The storage API over the cloud client: each call is one request object sent through the backend,
// waited for without a time limit of its own (the request's time-out ends a hung request), and mapped
// from HTTP statuses to results. Within a file-system call (StorageCallDeadline) the requests share one
// time-out, none is sent after one went unanswered, and none about a folder for kStalledFolderRetryAfter
// after a call's request about it timed out, or a call's question about it that went elsewhere (a lock
// state, a read) was noted unanswered (the calls queued behind the one that waited, on the kernel's lock
// of that folder, answer at once), unless the service answered a request about the folder since. Only a
// request that had a real share of one time-out marks its folders (StorageCallDeadline::isRealShare).
// Requests sent outside any call (background work) are not held back. A 401 on listing, move, delete
// and create folder tells the owner that the service rejected the access token.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FileSystem/Metadata/Providers/StorageCallDeadline.h"
#include "FileSystem/Metadata/Providers/StorageWebAPI.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. The backend's callbacks must run on another thread than the caller's.
class CFSWebAPI final : public StorageWebAPI {
public:
    static constexpr const char* kErrorDomain = "com.orvane.networking";
    // After a file-system call's request about a folder timed out, calls send nothing about the folder
    // (its listing or rights, or a change of an item in it) for this long.
    static constexpr std::chrono::seconds kStalledFolderRetryAfter{5};

    // `rejectAuthentication` runs (on the calling thread) after a 401 on the calls named above.
    // `requestTimeout`: the time-out of every request sent here in place of each request's own, and the
    // time a file-system call may wait for the service in all; none: the requests' own (the same way).
    // `listingAnswered` (may be empty) is told the path and the answer of every listing served with 200,
    // on the calling thread (the appliance marks the folders it keeps synced in its answers' headers).
    using ListingObserver = std::function<void(const std::string& path, const URLResponse& response)>;
    CFSWebAPI(std::shared_ptr<OVBackendService> backend, std::function<void()> rejectAuthentication,
              std::optional<std::chrono::duration<double>> requestTimeout = std::nullopt,
              ListingObserver listingAnswered = nullptr);

    // Every path: the service holds the whole drive.
    bool canServePath(const std::string&) const override { return true; }
    std::optional<CFSWebAPIResponse> listFolder(const std::string& path, std::optional<std::string>& eTag,
                                                std::optional<Error>& error) override;
    std::optional<nlohmann::json> checkIfAuthorized(const std::string& user, const std::string& path,
                                                    bool& itemExists, std::optional<Error>& error) override;
    bool moveItemAtPath(const std::string& source, const std::string& destination, std::optional<Error>& error) override;
    CFSWebAPIResponse deleteItemAtPath(const std::string& path) override;
    CFSWebAPIResponse createFolderAtPath(const std::string& path) override;
    void cancelListingTasks() override;
    // For kStalledFolderRetryAfter after a call's request (or a noted question) about the folder timed out,
    // until the service answers a request about it.
    bool isStalledFolder(const std::string& folder) override;
    void noteStalledFolder(const std::string& folder) override;

    // Sends one request and waits for its answer. `folders`: those the request is about (the listed or
    // asked folder, the parents of the changed items); none for requests about no folder. `decoder` makes
    // the body into JSON (none: the whole body, or the body's text when it is no JSON).
    using BodyDecoder = std::optional<nlohmann::json> (*)(const std::string& body);
    CFSWebAPIResponse syncMetadata(RequestPtr request, bool cancelable = false, const std::vector<std::string>& folders = {},
                                   BodyDecoder decoder = nullptr);

private:
    // Whether a call's request about one of the folders timed out less than kStalledFolderRetryAfter ago.
    bool isAnyStalledFolder(const std::vector<std::string>& folders);
    void noteStalledFolders(const std::vector<std::string>& folders);
    // The service answered a request about the folders: their marks end.
    void endStalledFolders(const std::vector<std::string>& folders);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
    const std::function<void()> m_rejectAuthentication;
    const std::optional<std::chrono::duration<double>> m_requestTimeout;
    const ListingObserver m_listingAnswered;
    Mutex m_mutex;
    // Guarded by m_mutex: the running listing tasks by task identifier.
    std::map<std::uint64_t, URLSessionTaskPtr> m_cancelableListingTasks GUARDED_BY(m_mutex);
    // Guarded by m_mutex: lower-cased folders a call's request timed out about, with until when.
    std::map<std::string, StorageCallDeadline::Clock::time_point> m_stalledFolders GUARDED_BY(m_mutex);
};
