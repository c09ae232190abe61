/*
 * Turns a chunk or a whole file from the engine into a request for the backend, and translates the
 * backend's progress, answers and errors into the engine's types. Both upload() overloads only
 * build their request; perform() starts it and returns the handle for cancelling it. The callbacks
 * capture the engine's functions but not the manager, so they do not need it to be alive when they
 * run.
 */
#include "FileSystem/Upload/UploadManager.h"

#include "FileSystem/Upload/ChunkedUploadRequest.h"
#include "Modules/Networking/Internal/APIClient/BackendService/Requests/FileSystemRequests.h"

namespace {
// The engine's handle on a started request. cancel() does nothing when the backend returned no
// task, and dropping the handle does not itself call cancel().
class SessionUploadTask final : public upload::UploadTask {
public:
    explicit SessionUploadTask(URLSessionTaskPtr task) : m_task(std::move(task)) {}
    void cancel() override
    {
        if (m_task)
            m_task->cancel();
    }

private:
    const URLSessionTaskPtr m_task;
};

// A missing response stays nullopt instead of becoming an HttpResponse with a default status, so
// the engine can tell "no answer" from an answer.
std::optional<upload::HttpResponse> responseOf(const ResponsePtr& response)
{
    if (!response)
        return std::nullopt;
    upload::HttpResponse result;
    result.statusCode = response->statusCode;
    for (const auto& [name, value] : response->headers.fields())
        result.headers[name] = value;
    return result;
}

// A cancelled transfer keeps the code the engine tells an abort by.
Error errorOf(const BackendError& error)
{
    // The cause is checked for null first, then returned itself so that its code survives; any
    // other error takes the backend's own conversion.
    if (error.cause() && error.cause()->code == upload::kCancelledRequestErrorCode)
        return *error.cause();
    return error.toError();
}
}  // namespace

UploadManager::UploadManager(std::shared_ptr<OVBackendService> backend, std::shared_ptr<OVLockingGateway> lockingGateway)
    : m_backend(std::move(backend)), m_lockingGateway(std::move(lockingGateway))
{
}

upload::UploadTaskPtr UploadManager::perform(RequestPtr request, Progress progress, Success success, Failure failure)
{
    auto task = m_backend->jsonUpload(
        std::move(request),
        [progress = std::move(progress)](TransferProgress transfer) {
            // Progress may be left empty, whereas success and failure are called unchecked below,
            // so callers must supply both.
            if (!progress)
                return;
            upload::RequestProgress value;
            value.totalUnitCount = transfer.totalUnitCount;
            value.completedUnitCount = transfer.completedUnitCount;
            // A total of zero or less gives a fraction of 0 and avoids dividing by zero. The cast
            // makes this a floating-point division: 256 of 1024 units gives 0.25.
            value.fractionCompleted = transfer.totalUnitCount > 0
                                          ? static_cast<double>(transfer.completedUnitCount) / transfer.totalUnitCount
                                          : 0;
            progress(value);
        },
        [success = std::move(success)](nlohmann::json dictionary, ResponsePtr response) {
            success(dictionary, responseOf(response));
        },
        [failure = std::move(failure)](BackendError error, ResponsePtr response) {
            failure(errorOf(error), responseOf(response));
        });
    return std::make_shared<SessionUploadTask>(std::move(task));
}

upload::UploadTaskPtr UploadManager::upload(const upload::ChunkDTO& chunk, const std::optional<std::string>& entryId,
                                            const std::string& cloudPath,
                                            const std::optional<std::string>& modificationDate,
                                            std::optional<std::int64_t> fileSize, Progress progress, Success success,
                                            Failure failure)
{
    auto request = std::make_shared<ChunkedUploadRequest>(entryId, cloudPath, modificationDate, fileSize, chunk);
    return perform(std::move(request), std::move(progress), std::move(success), std::move(failure));
}

upload::UploadTaskPtr UploadManager::upload(const upload::FileDTO& file, const std::string& modificationDate,
                                            Progress progress, Success success, Failure failure)
{
    // A file without a versionPath is not rejected here: the request gets an empty path in its
    // place.
    auto request = std::make_shared<FileUploadRequest>(file.path, std::filesystem::path(file.versionPath.value_or("")),
                                                       modificationDate, std::optional<std::string>(file.entryId));
    return perform(std::move(request), std::move(progress), std::move(success), std::move(failure));
}
