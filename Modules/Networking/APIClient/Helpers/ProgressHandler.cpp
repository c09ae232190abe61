/*
 * Carries session events to per-task callbacks in two hops: first to the handler's serial queue,
 * where the item is looked up by task identifier, then to that item's own queue, so a slow
 * callback holds up neither the session's thread nor other tasks. Register a task before starting
 * it, since events that find no item are dropped. Completion posts the final callback and then has
 * the item removed, so later events for that identifier find nothing. Certificate challenges skip
 * both hops and go straight to the certificate handler.
 */
#include "Modules/Networking/APIClient/Helpers/ProgressHandler.h"

ProgressHandler::ProgressHandler(std::shared_ptr<CertificateHandler> certificateHandler, std::shared_ptr<Logger> logger)
    : m_logger(std::move(logger)), m_certificateHandler(std::move(certificateHandler)),
      m_serialQueue(DispatchQueue::createSerial("com.orvane.networking.helper.progressHandler.serial"))
{
}

ProgressHandler::~ProgressHandler() = default;

void ProgressHandler::addUploadHandler(UploadProgressHandlerItem::ProgressBlock progressBlock,
                                       UploadProgressHandlerItem::CompletionBlock completionBlock,
                                       const URLSessionTaskPtr& task)
{
    auto identifier = task->taskIdentifier();
    // Capturing `this` is enough because onSerialQueue() holds the handler through
    // shared_from_this(). That call throws std::bad_weak_ptr unless a shared_ptr already owns the
    // handler.
    onSerialQueue([this, identifier, progressBlock = std::move(progressBlock),
                   completionBlock = std::move(completionBlock)]() mutable {
        UploadProgressHandlerItem item;
        item.progressBlock = std::move(progressBlock);
        item.completionBlock = std::move(completionBlock);
        item.operationQueue = DispatchQueue::createSerial("com.orvane.networking.helper.progressHandler.task");
        // A second registration under the same identifier replaces the first, and its progress and
        // collected bytes start afresh.
        m_uploadItems[identifier] = std::move(item);
    });
}

void ProgressHandler::addDownloadHandler(DownloadProgressHandlerItem::ProgressBlock progressBlock,
                                         DownloadProgressHandlerItem::CompletionBlock completionBlock,
                                         const URLSessionTaskPtr& task)
{
    auto identifier = task->taskIdentifier();
    onSerialQueue([this, identifier, progressBlock = std::move(progressBlock),
                   completionBlock = std::move(completionBlock)]() mutable {
        DownloadProgressHandlerItem item;
        item.progressBlock = std::move(progressBlock);
        item.completionBlock = std::move(completionBlock);
        item.operationQueue = DispatchQueue::createSerial("com.orvane.networking.helper.progressHandler.task");
        m_downloadItems[identifier] = std::move(item);
    });
}

void ProgressHandler::remove(std::uint64_t taskIdentifier)
{
    onSerialQueue([this, taskIdentifier] {
        // An item's queue is released on its own thread, after the callbacks already queued there, so
        // the serial queue never waits for a caller's callback.
        auto releaseQueue = [](DispatchQueuePtr queue) {
            if (queue)
                queue->async([queue]() mutable { queue.reset(); });
        };
        if (auto found = m_uploadItems.find(taskIdentifier); found != m_uploadItems.end()) {
            releaseQueue(std::move(found->second.operationQueue));
            m_uploadItems.erase(found);
        }
        if (auto found = m_downloadItems.find(taskIdentifier); found != m_downloadItems.end()) {
            releaseQueue(std::move(found->second.operationQueue));
            m_downloadItems.erase(found);
        }
    });
}

void ProgressHandler::didSendBodyData(URLSessionTask& task, std::int64_t, std::int64_t, std::int64_t)
{
    // The block runs after this call may have returned, so it holds the task itself rather than
    // the reference; the task must therefore be owned by a shared_ptr.
    auto strongTask = task.shared_from_this();
    onSerialQueue([this, strongTask] {
        auto identifier = strongTask->taskIdentifier();
        auto found = m_uploadItems.find(identifier);
        if (found == m_uploadItems.end()) {
            if (m_logger)
                m_logger->debug("Cannot find progress item handler for task", {{"task_id", identifier}});
            return;
        }
        auto& item = found->second;
        // The totals are read from the task when this block runs, not taken from the event's
        // arguments. Two events that are both still queued may therefore report the same, newest
        // count.
        item.uploadProgress.totalUnitCount = strongTask->countOfBytesExpectedToSend();
        item.uploadProgress.completedUnitCount = strongTask->countOfBytesSent();
        if (!item.progressBlock) {
            if (m_logger)
                m_logger->debug("Cannot find progress block in item handler for task", {{"task_id", identifier}});
            return;
        }
        // Block and progress are copied into the hop, so the item can be erased before the
        // callback runs.
        item.operationQueue->async([block = item.progressBlock, progress = item.uploadProgress] { block(progress); });
    });
}

void ProgressHandler::didReceiveData(URLSessionTask& task, Bytes data)
{
    auto strongTask = task.shared_from_this();
    // The piece itself, shared by the hops to the item's queue (a download's bytes are never copied here).
    auto piece = std::make_shared<const Bytes>(std::move(data));
    onSerialQueue([this, strongTask, piece] {
        auto identifier = strongTask->taskIdentifier();
        if (auto found = m_downloadItems.find(identifier); found != m_downloadItems.end()) {
            auto& item = found->second;
            if (!item.progressBlock) {
                if (m_logger)
                    m_logger->debug("Cannot find progress block in item handler for task", {{"task_id", identifier}});
                return;
            }
            // The progress is read here, while the piece is being queued, so a slow receiver gets
            // the value of this moment and not of the moment its callback runs.
            item.operationQueue->async([block = item.progressBlock, piece, progress = strongTask->progress()] {
                block(*piece, progress);
            });
        }
        if (auto found = m_uploadItems.find(identifier); found != m_uploadItems.end()) {
            auto& item = found->second;
            // Stays empty until a first piece arrives, which lets the completion tell an answer
            // without a body from one that delivered data.
            if (!item.responseData)
                item.responseData = Bytes();
            item.responseData->append(*piece);
        }
    });
}

void ProgressHandler::didCompleteWithError(URLSessionTask& task, const std::optional<Error>& error)
{
    auto strongTask = task.shared_from_this();
    onSerialQueue([this, strongTask, error] {
        auto identifier = strongTask->taskIdentifier();
        // Completion goes to the same serial queue as the progress calls, so it runs after those
        // already queued, with the response bytes collected so far.
        if (auto found = m_uploadItems.find(identifier); found != m_uploadItems.end()) {
            auto& item = found->second;
            if (item.completionBlock)
                item.operationQueue->async([block = item.completionBlock, data = item.responseData, error,
                                            response = strongTask->response()] { block(data, error, response); });
        }
        if (auto found = m_downloadItems.find(identifier); found != m_downloadItems.end()) {
            auto& item = found->second;
            if (item.completionBlock)
                item.operationQueue->async([block = item.completionBlock, strongTask, error] { block(strongTask, error); });
        }
        // Adds another block to the serial queue instead of erasing at once, so the item outlives
        // this block. The item's queue is in turn released behind the completion just posted to
        // it.
        remove(identifier);
    });
}

void ProgressHandler::didReceiveChallenge(URLSessionTask&, const AuthenticationChallenge& challenge,
                                          const ChallengeCompletion& completion)
{
    // Runs on the thread that delivered the challenge. Unlike the logger, which may be null, the
    // certificate handler has to be set.
    m_certificateHandler->handleCertificate(challenge, completion);
}
