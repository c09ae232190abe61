// Chunk requests as ranged downloads of the file-content request.
#include "FileSystem/ReadPath/Download/ChunkedDownloader.h"

#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"

ChunkedDownloader::ChunkedDownloader(std::shared_ptr<OVBackendService> backend) : m_backend(std::move(backend))
{
}

void ChunkedDownloader::download(const std::string& path, const std::string& entryId, std::int64_t offset,
                                      std::int64_t size, std::function<void(Expected<std::string>)> completion)
{
    if (offset < 0 || size < 1) {
        completion(makeUnexpected(download::ChunkedDownloadError::make(download::ChunkedDownloadError::rangeNotSatisfiable)));
        return;
    }
    // One completion shared by both callbacks; the backend calls exactly one of them.
    auto done = std::make_shared<std::function<void(Expected<std::string>)>>(std::move(completion));
    // The engine's reader waits for these bytes anyway: the request runs on this thread, over a kept-alive
    // connection, without hand-offs to the session's thread and back.
    m_backend->downloadOnCallingThread(
        std::make_shared<DownloadRequest>(path, entryId), static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(size),
        [done](Bytes data, ResponsePtr) { (*done)(std::move(data)); },
        [done](BackendError error, ResponsePtr) { (*done)(makeUnexpected(error.toError())); });
}
