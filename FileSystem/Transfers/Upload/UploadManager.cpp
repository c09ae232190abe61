#include "FileSystem/Transfers/Upload/UploadManager.h"

#include "Common/Logger/DKLogger.h"
#include "FileSystem/Transfers/Upload/ChunkedUploadRequest.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Platform/Dispatch/DispatchSemaphore.h"

namespace {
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
    if (*m_stopped)
        return std::make_shared<SessionUploadTask>(nullptr);
    auto task = m_backend->jsonUpload(
        std::move(request),
        [progress = std::move(progress), stopped = m_stopped](TransferProgress transfer) {
            if (!progress || *stopped)
                return;
            upload::RequestProgress value;
            value.totalUnitCount = transfer.totalUnitCount;
            value.completedUnitCount = transfer.completedUnitCount;
            value.fractionCompleted = transfer.totalUnitCount > 0
                                          ? static_cast<double>(transfer.completedUnitCount) / transfer.totalUnitCount
                                          : 0;
            progress(value);
        },
        [success = std::move(success), stopped = m_stopped](nlohmann::json dictionary, ResponsePtr response) {
            if (!*stopped)
                success(dictionary, responseOf(response));
        },
        [failure = std::move(failure), stopped = m_stopped](BackendError error, ResponsePtr response) {
            if (!*stopped)
                failure(errorOf(error), responseOf(response));
        });
    {
        MutexLock lock(m_mutex);
        std::erase_if(m_tasks, [](const std::weak_ptr<URLSessionTask>& running) { return running.expired(); });
        m_tasks.push_back(task);
    }
    // Stopped while the request was being started: it must not run on.
    if (*m_stopped && task)
        task->cancel();
    return std::make_shared<SessionUploadTask>(std::move(task));
}

void UploadManager::stop()
{
    m_stopped->store(true);
    std::vector<std::weak_ptr<URLSessionTask>> tasks;
    {
        MutexLock lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (const auto& weak : tasks)
        if (auto task = weak.lock())
            task->cancel();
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
    auto request = std::make_shared<FileUploadRequest>(file.path, std::filesystem::path(file.versionPath.value_or("")),
                                                       modificationDate, std::optional<std::string>(file.entryId));
    return perform(std::move(request), std::move(progress), std::move(success), std::move(failure));
}

void UploadManager::removeUploadedItem(const std::string& cloudPath, const std::string& entryId)
{
    if (*m_stopped || entryId.empty())
        return;
    // The item is deleted only while it is still the entry the upload made: a file another user (or a
    // later upload) put under the name since is left alone.
    std::weak_ptr<OVBackendService> weakBackend = m_backend;
    m_backend->jsonMetadata(
        std::make_shared<FileMetadataRequest>(cloudPath, ItemType::file),
        [weakBackend, cloudPath, entryId, stopped = m_stopped](nlohmann::json body, ResponsePtr response) {
            auto backend = weakBackend.lock();
            if (!backend || *stopped || (response && response->statusCode != 200) || !body.is_object())
                return;
            auto found = body.find("entryId");
            if (found == body.end() || !found->is_string() || found->get<std::string>() != entryId ||
                body.value("type", std::string()) == "folder") {
                DKLogInfo("[Upload] Left the item under the old path: it is not the uploaded entry",
                          (nlohmann::json{{"path", cloudPath}, {"entryId", entryId}}));
                return;
            }
            DKLogInfo("[Upload] Removing the uploaded item left under the old path", (nlohmann::json{{"path", cloudPath}, {"entryId", entryId}}));
            backend->metadata(
                std::make_shared<DeleteItemRequest>(cloudPath), [](Bytes, ResponsePtr) {},
                [cloudPath](BackendError error, ResponsePtr) {
                    DKLogError("[Upload] Unable to remove the uploaded item left under the old path",
                               (nlohmann::json{{"path", cloudPath}, {"error", error.toError().message}}));
                });
        },
        [cloudPath](BackendError error, ResponsePtr response) {
            // None there (the service did not carry the request out there) is nothing to remove.
            if (response && response->statusCode == 404)
                return;
            DKLogError("[Upload] Unable to check the uploaded item left under the old path",
                       (nlohmann::json{{"path", cloudPath}, {"error", error.toError().message}}));
        });
}

bool UploadManager::moveUploadedItem(const std::string& source, const std::string& destination)
{
    if (*m_stopped)
        return false;
    // Shared with the callbacks, which may come after the wait gave up.
    struct Answer {
        DispatchSemaphore answered;
        std::atomic<bool> moved = false;
    };
    auto answer = std::make_shared<Answer>();
    m_backend->metadata(
        std::make_shared<MoveItemRequest>(source, destination),
        [answer](Bytes, ResponsePtr) {
            answer->moved = true;
            answer->answered.signal();
        },
        [answer, source, destination](BackendError error, ResponsePtr) {
            DKLogError("[Upload] Unable to move the uploaded item", (nlohmann::json{{"path", source}, {"destination", destination},
                                                                                     {"error", error.toError().message}}));
            answer->answered.signal();
        });
    if (!answer->answered.wait(kMoveAnswerBound))
        return false;
    return answer->moved;
}
