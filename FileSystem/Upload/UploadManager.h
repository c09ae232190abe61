// The upload engine's uploader in the daemon: each transfer becomes one request of the cloud client,
// a whole-file upload or one chunk of a chunked upload, performed through the backend dispatcher (whose
// lock-token middleware adds the token of a file this client has locked). No state per transfer, no
// retries: the engine decides.
//
// Wiring: the daemon creates one manager right after the locking gateway and hands it to the upload
// gateway as its `Uploader`.
#pragma once

#include <memory>

#include "FileSystem/Locking/OVLockingGateway.h"
#include "Modules/Networking/Internal/APIClient/BackendService/BackendService.h"
#include "Upload/UploadHostInterfaces.h"

// Thread-safe: holds only what the constructor was given. Callbacks run on the backend's queues.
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

private:
    upload::UploadTaskPtr perform(RequestPtr request, Progress progress, Success success, Failure failure);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
    const std::shared_ptr<OVLockingGateway> m_lockingGateway;
};
