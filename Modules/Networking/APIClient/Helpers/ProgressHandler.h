// The delegate of a backend's download and upload sessions: keeps, per task, the callbacks the simple
// transfers registered and turns session events into calls of them, one at a time and in order per task.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/CertificateHandler.h"
#include "Modules/Networking/URLLoading/URLSessionDelegate.h"
#include "Modules/Networking/URLLoading/URLSessionTask.h"
#include "Platform/Dispatch/DispatchQueue.h"

struct UploadProgressHandlerItem {
    using ProgressBlock = std::function<void(TransferProgress)>;
    using CompletionBlock =
        std::function<void(std::optional<Bytes> responseData, std::optional<Error> error, std::shared_ptr<const URLResponse>)>;
    ProgressBlock progressBlock;
    TransferProgress uploadProgress;
    CompletionBlock completionBlock;
    DispatchQueuePtr operationQueue;  // serial: one callback at a time, in order
    std::optional<Bytes> responseData;
};

struct DownloadProgressHandlerItem {
    using ProgressBlock = std::function<void(const Bytes& received, TransferProgress)>;
    using CompletionBlock = std::function<void(URLSessionTaskPtr task, std::optional<Error> error)>;
    ProgressBlock progressBlock;
    CompletionBlock completionBlock;
    DispatchQueuePtr operationQueue;
};

// Queue: every map access runs on "com.orvane.networking.helper.progressHandler.serial"; user callbacks
// run on each item's own serial queue. Session events may arrive on any thread.
class ProgressHandler final : public URLSessionDelegate, public std::enable_shared_from_this<ProgressHandler> {
public:
    ProgressHandler(std::shared_ptr<CertificateHandler> certificateHandler, std::shared_ptr<Logger> logger);
    ~ProgressHandler() override;

    void addUploadHandler(UploadProgressHandlerItem::ProgressBlock progressBlock,
                          UploadProgressHandlerItem::CompletionBlock completionBlock, const URLSessionTaskPtr& task);
    void addDownloadHandler(DownloadProgressHandlerItem::ProgressBlock progressBlock,
                            DownloadProgressHandlerItem::CompletionBlock completionBlock, const URLSessionTaskPtr& task);
    void remove(std::uint64_t taskIdentifier);

    void didSendBodyData(URLSessionTask& task, std::int64_t bytesSent, std::int64_t totalBytesSent,
                         std::int64_t totalBytesExpectedToSend) override;
    void didReceiveData(URLSessionTask& task, Bytes data) override;
    void didCompleteWithError(URLSessionTask& task, const std::optional<Error>& error) override;
    void didReceiveChallenge(URLSessionTask& task, const AuthenticationChallenge& challenge,
                             const ChallengeCompletion& completion) override;

private:
    // Runs `work` on m_serialQueue with the handler kept alive until it is done: an item's callbacks may
    // hold the handler's last owner (the backend that owns the sessions), and an item dropped in the middle
    // of a task must not end the handler whose maps the task is still changing.
    template <typename Work>
    void onSerialQueue(Work work)
    {
        m_serialQueue->async([self = shared_from_this(), work = std::move(work)]() mutable { work(); });
    }

    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const std::shared_ptr<CertificateHandler> m_certificateHandler;
    // Only on m_serialQueue (declared before it: the queue drains when destroyed).
    std::map<std::uint64_t, UploadProgressHandlerItem> m_uploadItems;
    std::map<std::uint64_t, DownloadProgressHandlerItem> m_downloadItems;
    const DispatchQueuePtr m_serialQueue;
};
