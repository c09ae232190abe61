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
#include <memory>
#include <mutex>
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

    // Shutting down: cancels the requests in flight and, from now on, delivers no callback to the engine
    // (a request cancelled this way stays what the engine last recorded, to be resumed at the next start)
    // and starts no request. Idempotent.
    void stop();

private:
    upload::UploadTaskPtr perform(RequestPtr request, Progress progress, Success success, Failure failure);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
    const std::shared_ptr<OVLockingGateway> m_lockingGateway;
    // Shared with the callbacks, which may outlive the manager.
    const std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);

    // Guarded by m_mutex.
    Mutex m_mutex;
    std::vector<std::weak_ptr<URLSessionTask>> m_tasks GUARDED_BY(m_mutex);
};
