// The download engine's ranged downloader over a backend: each chunk is one ranged download of the
// file's content request, so the engine's chunks travel through the backend's middleware, sessions and
// its check that an answer holds exactly the bytes asked for.
#pragma once

#include <memory>

#include "Modules/Download/Public/DownloadInterfaces.h"
#include "Modules/Networking/APIClient/BackendService/BackendService.h"

// Thread-safe: holds only the backend, whose operations are thread-safe. The request runs on the calling
// thread when the backend can run it there (the cloud client's backends do): the completion is then
// called on that thread before download() returns; otherwise on the backend's callback queue.
class ChunkedDownloader final : public download::ChunkDownloader {
public:
    explicit ChunkedDownloader(std::shared_ptr<OVBackendService> backend);

    // Fetches bytes offset .. offset + size - 1 of the file version (fewer when the file ends inside
    // the range); a refused answer or a transport failure is the backend's error. A size below 1 or a
    // negative offset fails at once.
    void download(const std::string& path, const std::string& entryId, std::int64_t offset, std::int64_t size,
                  std::function<void(Expected<std::string>)> completion) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVBackendService> m_backend;
};
