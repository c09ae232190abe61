/*
 * Sends uploads through the backend service and keeps account of those whose file was removed
 * while the answer was still awaited. Each request gets a RemovedUploads::Request in perform; the
 * task handed to the engine marks it stopped, and the backend's answer marks it ended. A stopped
 * request counts against its folder until it ends without an entry, until removeUploadedItem is
 * through with the entry it made, or until nobody has claimed that entry for too long. The
 * manager, its tasks and the backend's callbacks share this record and the stop flag, so a late
 * answer still settles the record while the engine hears nothing after stop.
 */
#include "FileSystem/Transfers/Upload/UploadManager.h"

#include "Common/Logger/DKLogger.h"
#include "FileSystem/Transfers/Upload/ChunkedUploadRequest.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Upload/UploadAggregates.h"
#include "Upload/UploadPaths.h"

namespace {
// What perform gives the engine to end a request by. cancel leaves no trace in RemovedUploads,
// while cancelAwaitingAnswer records the request, so that its folder counts as busy until the
// outcome is known.
class SessionUploadTask final : public upload::UploadTask {
public:
    SessionUploadTask(URLSessionTaskPtr task, std::shared_ptr<UploadManager::RemovedUploads> removed = nullptr,
                      std::shared_ptr<UploadManager::RemovedUploads::Request> request = nullptr)
        : m_task(std::move(task)), m_removed(std::move(removed)), m_request(std::move(request))
    {
    }
    void cancel() override
    {
        if (m_task)
            m_task->cancel();
    }
    void cancelAwaitingAnswer() override
    {
        if (!m_task)
            return;
        // Recorded before the task is told: the answer may come at once, and a request already
        // ended is no longer recorded.
        if (m_removed && m_request)
            m_removed->stopped(m_request);
        m_task->cancelAwaitingAnswer();
    }

private:
    // Null when perform was called after stop; both ways to cancel then do nothing.
    const URLSessionTaskPtr m_task;
    const std::shared_ptr<UploadManager::RemovedUploads> m_removed;
    const std::shared_ptr<UploadManager::RemovedUploads::Request> m_request;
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
    // Only a cause with this very code is passed on as it is; an error with another cause, or with
    // none, goes through toError.
    if (error.cause() && error.cause()->code == upload::kCancelledRequestErrorCode)
        return *error.cause();
    return error.toError();
}
}  // namespace

// Gives each request a key of its own, so two uploads to the same path stay apart: ending key 1
// leaves key 2 counted. Nothing enters m_removed until the request is stopped.
std::shared_ptr<UploadManager::RemovedUploads::Request> UploadManager::RemovedUploads::request(const std::string& cloudPath)
{
    auto made = std::make_shared<Request>();
    made->cloudPath = cloudPath;
    MutexLock lock(m_mutex);
    made->key = ++m_lastKey;
    return made;
}

void UploadManager::RemovedUploads::stopped(const std::shared_ptr<Request>& request)
{
    MutexLock lock(m_mutex);
    // An answer that came first has already reached the engine's callback, and no later call of
    // ended would clear a record made now.
    if (!request->ended)
        m_removed.try_emplace(request->key, Removed{request->cloudPath, std::nullopt, std::nullopt, false});
}

// Runs for every request, stopped or not. Without an entryId (a failure, or an answer with no
// payload) nothing was made that needs deleting, so the record goes; with one it stays and its
// time starts to run.
void UploadManager::RemovedUploads::ended(const std::shared_ptr<Request>& request, const std::optional<std::string>& entryId)
{
    {
        MutexLock lock(m_mutex);
        request->ended = true;
        auto found = m_removed.find(request->key);
        // Never stopped: no record changed, so no waiter needs waking. The flag set above keeps a
        // later stopped from adding one.
        if (found == m_removed.end())
            return;
        if (!entryId) {
            m_removed.erase(found);
        } else {
            // Until the engine deletes that entry.
            found->second.entryId = entryId;
            found->second.answeredAt = Clock::now();
        }
    }
    m_changed.notify_all();
}

// Takes the time limit off the records of this entry while its removal is under way. Waiters need
// no wake: one that had aimed at the old limit wakes then, finds the record still counted and
// waits on.
void UploadManager::RemovedUploads::deleting(const std::string& entryId)
{
    MutexLock lock(m_mutex);
    for (auto& [key, removed] : m_removed)
        if (removed.entryId == entryId)
            removed.deleting = true;
}

void UploadManager::RemovedUploads::deleted(const std::string& entryId)
{
    {
        MutexLock lock(m_mutex);
        std::erase_if(m_removed, [&](const auto& entry) { return entry.second.entryId == entryId; });
    }
    // Notified with the mutex released, so that a woken waiter can take it right away. The change
    // itself was made under the mutex, so a waiter cannot miss it between its check and its wait.
    m_changed.notify_all();
}

// The caller must hold m_mutex. A record counts without limit while unanswered and while its entry
// is being deleted; an answered one that nobody claims counts for kUnclaimedAnswerBound. Were that
// 30 s, an answer at 10 s would count up to and including 40 s, and be erased here after that.
bool UploadManager::RemovedUploads::leftAt(const std::string& folder, Clock::time_point now)
{
    std::erase_if(m_removed, [&](const auto& entry) {
        const auto& removed = entry.second;
        return removed.answeredAt && !removed.deleting && now - *removed.answeredAt > kUnclaimedAnswerBound;
    });
    for (const auto& [key, removed] : m_removed)
        if (upload::hasCaseInsensitivePathPrefix(removed.cloudPath, folder))
            return true;
    return false;
}

bool UploadManager::RemovedUploads::has(const std::string& folder)
{
    MutexLock lock(m_mutex);
    return leftAt(folder, Clock::now());
}

// True once no removed upload is left under the folder, false when the time runs out first. The
// check comes before the deadline, so a wait of 0 still answers true for a folder with none.
bool UploadManager::RemovedUploads::waitFor(const std::string& folder, std::chrono::duration<double> within)
{
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(within);
    MutexLock lock(m_mutex);
    while (leftAt(folder, Clock::now())) {
        // Woken by every change, and at the latest when an unclaimed answer stops counting.
        auto next = deadline;
        // Passing the limit notifies nobody, so the wait has to end by itself at the earliest one.
        // The extra millisecond matters because leftAt erases only past the limit: woken exactly
        // on it, the loop would go round without waiting.
        for (const auto& [key, removed] : m_removed)
            if (removed.answeredAt && !removed.deleting)
                next = std::min(next, *removed.answeredAt + kUnclaimedAnswerBound + std::chrono::milliseconds(1));
        if (Clock::now() >= deadline)
            return false;
        m_changed.wait_until(lock, next);
    }
    return true;
}

UploadManager::UploadManager(std::shared_ptr<OVBackendService> backend, std::shared_ptr<OVLockingGateway> lockingGateway)
    : m_backend(std::move(backend)), m_lockingGateway(std::move(lockingGateway)), m_removed(std::make_shared<RemovedUploads>())
{
}

bool UploadManager::hasRemovedUploads(const std::string& folder) { return m_removed->has(folder); }

bool UploadManager::waitForRemovedUploads(const std::string& folder, std::chrono::duration<double> within)
{
    return m_removed->waitFor(folder, within);
}

// Common path of both uploads. One of success and failure is passed on per answer, but neither
// after stop, so a caller must not count on being called back.
upload::UploadTaskPtr UploadManager::perform(RequestPtr request, const std::string& cloudPath, Progress progress,
                                             Success success, Failure failure)
{
    if (*m_stopped)
        return std::make_shared<SessionUploadTask>(nullptr);
    // Made before the request starts, because the callbacks capture it and may run before
    // jsonUpload returns.
    auto call = m_removed->request(cloudPath);
    auto task = m_backend->jsonUpload(
        std::move(request),
        [progress = std::move(progress), stopped = m_stopped](TransferProgress transfer) {
            if (!progress || *stopped)
                return;
            upload::RequestProgress value;
            value.totalUnitCount = transfer.totalUnitCount;
            value.completedUnitCount = transfer.completedUnitCount;
            // A total of 0 or less gives 0 instead of a division by it; 50 of 200 units gives
            // 0.25.
            value.fractionCompleted = transfer.totalUnitCount > 0
                                          ? static_cast<double>(transfer.completedUnitCount) / transfer.totalUnitCount
                                          : 0;
            progress(value);
        },
        [success = std::move(success), stopped = m_stopped, removed = m_removed, call](nlohmann::json dictionary, ResponsePtr response) {
            auto payload = upload::successPayload(dictionary);
            // Comes before the stop check, so that waiters are released even after stop, and
            // before success, because removeUploadedItem finds the record only by the entryId
            // stored here.
            removed->ended(call, payload ? std::optional<std::string>(payload->entryId) : std::nullopt);
            if (!*stopped)
                success(dictionary, responseOf(response));
        },
        [failure = std::move(failure), stopped = m_stopped, removed = m_removed, call](BackendError error, ResponsePtr response) {
            removed->ended(call, std::nullopt);
            if (!*stopped)
                failure(errorOf(error), responseOf(response));
        });
    {
        MutexLock lock(m_mutex);
        // The list holds weak pointers and so keeps no task alive; finished ones are dropped here,
        // or it would grow with each upload.
        std::erase_if(m_tasks, [](const std::weak_ptr<URLSessionTask>& running) { return running.expired(); });
        m_tasks.push_back(task);
    }
    // Stopped while the request was being started: it must not run on.
    if (*m_stopped && task)
        task->cancel();
    return std::make_shared<SessionUploadTask>(std::move(task), m_removed, std::move(call));
}

void UploadManager::stop()
{
    // The flag has to be set before the list is taken. A perform running alongside then either has
    // its task in the list, to be cancelled below, or adds it later and sees the flag in its own
    // check.
    m_stopped->store(true);
    std::vector<std::weak_ptr<URLSessionTask>> tasks;
    {
        MutexLock lock(m_mutex);
        tasks.swap(m_tasks);
    }
    // Cancelled with m_mutex released, since the lock is needed only to take the list.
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
    return perform(std::move(request), cloudPath, std::move(progress), std::move(success), std::move(failure));
}

// Sends a file in one request. file.path is the cloud path, also used to match a removed upload to
// its folder, while versionPath names the local content.
upload::UploadTaskPtr UploadManager::upload(const upload::FileDTO& file, const std::string& modificationDate,
                                            Progress progress, Success success, Failure failure)
{
    auto request = std::make_shared<FileUploadRequest>(file.path, std::filesystem::path(file.versionPath.value_or("")),
                                                       modificationDate, std::optional<std::string>(file.entryId));
    return perform(std::move(request), file.path, std::move(progress), std::move(success), std::move(failure));
}

// Works in two requests, a look at what is under the path and then the deletion, and returns
// without waiting for either. Each way out of the callbacks calls settled, or a record marked as
// deleting would count for good and hold up waitFor.
void UploadManager::removeUploadedItem(const std::string& cloudPath, const std::string& entryId)
{
    if (*m_stopped || entryId.empty())
        return;
    // A removed file's answer waited for: settled once this ends, whichever way.
    m_removed->deleting(entryId);
    // Holds the record itself and not the manager, so it can still run when the manager is gone.
    auto settled = [removed = m_removed, entryId] { removed->deleted(entryId); };
    // The item is deleted only while it is still the entry the upload made: a file another user (or a
    // later upload) put under the name since is left alone.
    std::weak_ptr<OVBackendService> weakBackend = m_backend;
    m_backend->jsonMetadata(
        std::make_shared<FileMetadataRequest>(cloudPath, ItemType::file),
        [weakBackend, cloudPath, entryId, stopped = m_stopped, settled](nlohmann::json body, ResponsePtr response) {
            // The callback holds the backend weakly so as not to keep it alive; with the backend
            // gone, after stop or without a usable answer, nothing is deleted.
            auto backend = weakBackend.lock();
            if (!backend || *stopped || (response && response->statusCode != 200) || !body.is_object())
                return settled();
            auto found = body.find("entryId");
            // Both have to fit: the same entryId, and a type other than folder.
            if (found == body.end() || !found->is_string() || found->get<std::string>() != entryId ||
                body.value("type", std::string()) == "folder") {
                DKLogInfo("[Upload] Left the item under the old path: it is not the uploaded entry",
                          (nlohmann::json{{"path", cloudPath}, {"entryId", entryId}}));
                return settled();
            }
            DKLogInfo("[Upload] Removing the uploaded item left under the old path", (nlohmann::json{{"path", cloudPath}, {"entryId", entryId}}));
            backend->metadata(
                std::make_shared<DeleteItemRequest>(cloudPath), [settled](Bytes, ResponsePtr) { settled(); },
                [cloudPath, settled](BackendError error, ResponsePtr) {
                    // A failed deletion settles too: it is not tried again here, so waiting longer
                    // would bring nothing.
                    settled();
                    DKLogError("[Upload] Unable to remove the uploaded item left under the old path",
                               (nlohmann::json{{"path", cloudPath}, {"error", error.toError().message}}));
                });
        },
        [cloudPath, settled](BackendError error, ResponsePtr response) {
            settled();
            // None there (the service did not carry the request out there) is nothing to remove.
            if (response && response->statusCode == 404)
                return;
            DKLogError("[Upload] Unable to check the uploaded item left under the old path",
                       (nlohmann::json{{"path", cloudPath}, {"error", error.toError().message}}));
        });
}

// Blocks the calling thread until the answer or kMoveAnswerBound, so it must not run on the thread
// that is to deliver the answer. False means the move is not confirmed, not that it did not
// happen: after the bound the service may still carry it out.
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
            // Set before the signal, so that the woken caller reads the result and not the initial
            // false.
            answer->moved = true;
            answer->answered.signal();
        },
        [answer, source, destination](BackendError error, ResponsePtr) {
            DKLogError("[Upload] Unable to move the uploaded item", (nlohmann::json{{"path", source}, {"destination", destination},
                                                                                     {"error", error.toError().message}}));
            answer->answered.signal();
        });
    // stop cancels only the tasks started by perform, so it does not cut this wait short.
    if (!answer->answered.wait(kMoveAnswerBound))
        return false;
    return answer->moved;
}
