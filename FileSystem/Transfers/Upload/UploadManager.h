// The upload engine's uploader in the daemon: each transfer becomes one request of the cloud client,
// a whole-file upload or one chunk of a chunked upload, performed through the backend dispatcher (whose
// lock-token middleware adds the token of a file this client has locked). No state per transfer, no
// retries: the engine decides.
//
// Wiring: the daemon creates one manager right after the locking gateway and hands it to the upload
// gateway as its `Uploader`.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FileSystem/Transfers/Locking/OVLockingGateway.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Upload/UploadHostInterfaces.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: m_mutex guards the list of requests in flight. Callbacks run on the backend's queues.
class UploadManager final : public upload::Uploader {
public:
    // backend: the daemon's backend dispatcher; lockingGateway: may be null (kept for the wiring's life).
    UploadManager(std::shared_ptr<OVBackendService> backend, std::shared_ptr<OVLockingGateway> lockingGateway);

    upload::UploadTaskPtr upload(const upload::ChunkDTO& chunk, const std::optional<std::string>& entryId,
                                 const std::string& cloudPath, const std::optional<std::string>& modificationDate,
                                 std::optional<std::int64_t> fileSize, Progress progress, Success success,
                                 Failure failure) override;
    upload::UploadTaskPtr upload(const upload::FileDTO& file, const std::string& modificationDate, Progress progress,
                                 Success success, Failure failure) override;
    // Asks the cloud for the file at the path and deletes it only when its entry id is the given one.
    void removeUploadedItem(const std::string& cloudPath, const std::string& entryId) override;
    // Moves the item an upload just made to another name in the cloud, as a rename of the file does;
    // true once the service answered the move. Waits no longer than kMoveAnswerBound.
    bool moveUploadedItem(const std::string& source, const std::string& destination);
    static constexpr auto kMoveAnswerBound = std::chrono::seconds(30);

    // The uploads of new files a removal stopped (cancelAwaitingAnswer) once the service had their request
    // whole, until what they made in the cloud is settled: their answer has come and named no entry, or
    // the entry it named is deleted (removeUploadedItem), or their request ended without an answer.
    // Whether one is left at or below the folder (letter case ignored); never waits.
    bool hasRemovedUploads(const std::string& folder);
    // Waits at most `within` until none is left at or below the folder; true when none is.
    bool waitForRemovedUploads(const std::string& folder, std::chrono::duration<double> within);
    // An answered one whose entry the engine does not delete (nothing of it asked for) is not waited for
    // after this long: the engine acts on an answer within moments.
    static constexpr auto kUnclaimedAnswerBound = std::chrono::seconds(10);
    // Shared with the tasks and the callbacks, which may outlive the manager. Thread-safe.
    class RemovedUploads;

    // Shutting down: cancels the requests in flight and, from now on, delivers no callback to the engine
    // (a request cancelled this way stays what the engine last recorded, to be resumed at the next start)
    // and starts no request. Idempotent.
    void stop();

private:
    upload::UploadTaskPtr perform(RequestPtr request, const std::string& cloudPath, Progress progress, Success success,
                                  Failure failure);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
    const std::shared_ptr<OVLockingGateway> m_lockingGateway;
    // Shared with the callbacks, which may outlive the manager.
    const std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);

    const std::shared_ptr<RemovedUploads> m_removed;

    // Guarded by m_mutex.
    Mutex m_mutex;
    std::vector<std::weak_ptr<URLSessionTask>> m_tasks GUARDED_BY(m_mutex);
};

class UploadManager::RemovedUploads {
public:
    using Clock = std::chrono::steady_clock;
    // One request of the manager, from its start: whether it ended, and its key here.
    struct Request {
        std::uint64_t key = 0;
        std::string cloudPath;
        bool ended = false;  // guarded by RemovedUploads' mutex
    };
    std::shared_ptr<Request> request(const std::string& cloudPath);
    // The request was stopped by a removal that deletes what it makes: it counts until settled. Nothing
    // when it ended already.
    void stopped(const std::shared_ptr<Request>& request);
    // The request ended: with the entry its answer named (a success), or without one.
    void ended(const std::shared_ptr<Request>& request, const std::optional<std::string>& entryId);
    // The entry an answer named is being deleted; the deletion ended.
    void deleting(const std::string& entryId);
    void deleted(const std::string& entryId);
    bool has(const std::string& folder);
    bool waitFor(const std::string& folder, std::chrono::duration<double> within);

private:
    struct Removed {
        std::string cloudPath;
        std::optional<std::string> entryId;  // the answer's
        std::optional<Clock::time_point> answeredAt;
        bool deleting = false;
    };
    bool leftAt(const std::string& folder, Clock::time_point now) REQUIRES(m_mutex);

    Mutex m_mutex;
    std::condition_variable_any m_changed;
    std::uint64_t m_lastKey GUARDED_BY(m_mutex) = 0;
    std::map<std::uint64_t, Removed> m_removed GUARDED_BY(m_mutex);
};
