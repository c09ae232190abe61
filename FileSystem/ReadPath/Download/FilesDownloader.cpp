#include "FileSystem/ReadPath/Download/FilesDownloader.h"

#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Modules/Networking/URLLoading/URLSessionTask.h"
#include "Platform/Dispatch/CancellationSlot.h"

namespace {

// Cancels the session task once it is known; a cancel that comes first is kept for it.
class SessionTransfer final : public download::TransferTask {
public:
    void cancel() override { m_task.cancel(); }
    void attach(URLSessionTaskPtr task) { m_task.attach(std::move(task)); }

private:
    CancellationSlot<URLSessionTaskPtr> m_task;
};

}  // namespace

std::shared_ptr<download::TransferTask> FilesDownloader::download(const std::string& path, const std::string& entryId,
                                                                        std::function<void(const std::string&)> dataHandler,
                                                                        std::function<void(Status)> completion)
{
    auto transfer = std::make_shared<SessionTransfer>();
    auto done = std::make_shared<std::function<void(Status)>>(std::move(completion));
    auto task = m_backend->download(
        std::make_shared<DownloadRequest>(path, entryId),
        [dataHandler](const Bytes& received, TransferProgress) { dataHandler(received); },
        [done](URLSessionTaskPtr task) {
            auto response = task ? task->response() : nullptr;
            if (response && response->isHTTP && response->statusCode >= 300)
                (*done)(makeUnexpected(Error::make("BackendError", response->statusCode, "Download failed")));
            else
                (*done)({});
        },
        [done](BackendError error, ResponsePtr) { (*done)(makeUnexpected(error.toError())); });
    transfer->attach(task);
    return transfer;
}
