// Fetches a byte range (answered at once, in memory) or a whole file (streamed chunk by chunk with
// progress) on the backend's download session, and reports one success or one failure.
#pragma once

#include <memory>
#include <set>

#include "Modules/Networking/APIClient/BackendService/BackendService.h"
#include "Modules/Networking/APIClient/Helpers/NetworkingContainer.h"
#include "Modules/Networking/APIClient/Helpers/ProgressHandler.h"

// Thread-safe: all methods. Success and failure run on the global queue (downloadOnCallingThread: on the
// calling thread); progress on the task's queue
// of the progress handler. Returned tasks are not started.
class SimpleFileDownloader {
public:
    SimpleFileDownloader(std::shared_ptr<NetworkingContainer> networking, std::shared_ptr<ProgressHandler> progressHandler,
                         std::set<int> acceptableStatusCodes);

    // Asks for bytes [offset, offset + size - 1]. Succeeds only with a 206 whose Content-Range starts at
    // offset and whose body has exactly the announced length (ending at offset + size - 1, or earlier at
    // the end of the file), or with a 200 carrying the whole file when offset is 0 and the file fits in
    // size. Anything else fails; size 0 or an overflowing end returns no task.
    URLSessionTaskPtr download(const URLRequest& request, std::uint64_t offset, std::uint64_t size,
                               BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure);
    // The same ranged download run on the calling thread (see URLSessionTask::resumeOnCallingThread):
    // success or failure is called on this thread before it returns, and the returned task has ended.
    URLSessionTaskPtr downloadOnCallingThread(const URLRequest& request, std::uint64_t offset, std::uint64_t size,
                                              BackendCallbacks::MetadataSuccess success,
                                              BackendCallbacks::Failure failure);
    URLSessionTaskPtr download(const URLRequest& request, BackendCallbacks::DownloadProgress progress,
                               BackendCallbacks::DownloadSuccess success, BackendCallbacks::Failure failure);

    // The judgement shared by the transfers: transport error, accepted status, or unacceptable status.
    static std::optional<BackendError> judge(const std::set<int>& acceptableStatusCodes, const URLResponse* response,
                                             const std::optional<Error>& error);

private:
    // The failure of a ranged answer, or none when it holds exactly the bytes asked for.
    static std::optional<BackendError> judgeRange(const std::set<int>& acceptableStatusCodes,
                                                  const std::optional<Bytes>& data, const ResponsePtr& response,
                                                  const std::optional<Error>& error, std::uint64_t offset,
                                                  std::uint64_t size);

    // Set once in the constructor.
    const std::shared_ptr<NetworkingContainer> m_networking;
    const std::shared_ptr<ProgressHandler> m_progressHandler;
    const std::set<int> m_acceptableStatusCodes;
};
