/*
 * Both uploads differ only in where the body comes from: each creates a task on the upload
 * session, and registerTask() ties it to the progress handler before the caller can start it. The
 * handler reports progress and collects the answer's body until the task completes. The outcome is
 * then decided by the downloader's judge(), so uploads and downloads treat errors and statuses
 * alike.
 */
#include "Modules/Networking/APIClient/Helpers/SimpleFileUploader.h"

#include "Modules/Networking/APIClient/Helpers/SimpleFileDownloader.h"

SimpleFileUploader::SimpleFileUploader(std::shared_ptr<NetworkingContainer> networking,
                                       std::shared_ptr<ProgressHandler> progressHandler,
                                       std::set<int> acceptableStatusCodes)
    : m_networking(std::move(networking)), m_progressHandler(std::move(progressHandler)),
      m_acceptableStatusCodes(std::move(acceptableStatusCodes))
{
}

void SimpleFileUploader::registerTask(const URLSessionTaskPtr& task, BackendCallbacks::UploadProgress progress,
                                      BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure)
{
    // Copied so that the completion needs nothing from the uploader, which may be gone when the
    // transfer ends.
    auto accepted = m_acceptableStatusCodes;
    m_progressHandler->addUploadHandler(
        std::move(progress),
        [accepted, success = std::move(success), failure = std::move(failure)](
            std::optional<Bytes> data, std::optional<Error> error, ResponsePtr response) {
            // Runs on the item's queue, behind the progress calls already queued there. An error
            // answer's collected body is not passed to failure, which gets only the outcome and
            // the response.
            auto outcome = SimpleFileDownloader::judge(accepted, response.get(), error);
            if (outcome)
                DispatchQueue::global()->async([failure, outcome = *outcome, response] { failure(outcome, response); });
            else
                DispatchQueue::global()->async(
                    [success, data = data.value_or(Bytes()), response] { success(data, response); });
        },
        task);
}

URLSessionTaskPtr SimpleFileUploader::upload(const URLRequest& request, const std::filesystem::path& file,
                                             BackendCallbacks::UploadProgress progress,
                                             BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure)
{
    auto task = m_networking->uploadSession()->uploadTask(request, file);
    registerTask(task, std::move(progress), std::move(success), std::move(failure));
    return task;
}

URLSessionTaskPtr SimpleFileUploader::upload(const URLRequest& request, Bytes data,
                                             BackendCallbacks::UploadProgress progress,
                                             BackendCallbacks::MetadataSuccess success, BackendCallbacks::Failure failure)
{
    auto task = m_networking->uploadSession()->uploadTask(request, std::move(data));
    registerTask(task, std::move(progress), std::move(success), std::move(failure));
    return task;
}
