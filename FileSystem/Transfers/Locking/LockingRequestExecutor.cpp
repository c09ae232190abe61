#include "FileSystem/Transfers/Locking/LockingRequestExecutor.h"

#include "Common/CloudPath/CloudPath.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "Platform/Identifiers/UUIDString.h"

namespace {
constexpr int kLockedStatus = 423;

std::optional<int> statusOf(const ResponsePtr& response)
{
    return response ? std::optional<int>(response->statusCode) : std::nullopt;
}

std::string nameOf(const std::string& path)
{
    return CloudPath::lastComponent(path);
}

std::string textOf(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<std::int64_t>());
    return {};
}
}  // namespace

LockingRequestExecutor::LockingRequestExecutor(std::string userId, std::shared_ptr<OVBackendService> backend,
                                               std::chrono::seconds lockTimeout, ProcessesProvider processesProvider,
                                               CurrentDate currentDate)
    : m_userId(std::move(userId)), m_backend(std::move(backend)), m_lockTimeout(lockTimeout),
      m_processesProvider(std::move(processesProvider)),
      m_currentDate(currentDate ? std::move(currentDate) : CurrentDate([] { return std::chrono::system_clock::now(); }))
{
}

locking::FileLockStatus LockingRequestExecutor::remoteStatus(const std::string& path, const nlohmann::json& lock)
{
    locking::FileLockOwner owner;
    owner.id = textOf(lock.value("lockedBy", nlohmann::json()));
    owner.firstName = lock.value("firstName", "");
    owner.lastName = lock.value("lastName", "");
    if (lock.contains("email") && lock["email"].is_string())
        owner.email = lock["email"].get<std::string>();
    std::optional<locking::Collaboration> collaboration;
    if (lock.contains("collaboration") && lock["collaboration"].is_object()) {
        auto parsed = locking::Collaboration::fromJson(lock["collaboration"]);
        if (parsed)
            collaboration = *parsed;
    }
    return locking::FileLockStatus::locked(locking::FileLock(path, std::move(owner), std::move(collaboration)));
}

void LockingRequestExecutor::sendLock(const std::string& path, const std::string& token, StatusCompletion completion)
{
    auto processes = m_processesProvider ? m_processesProvider(path) : std::vector<std::string>{};
    auto request = std::make_shared<LockFileRequest>(path, processes, token, static_cast<long>(m_lockTimeout.count()));
    auto shared = std::make_shared<StatusCompletion>(std::move(completion));
    auto timeout = m_lockTimeout;
    auto currentDate = m_currentDate;
    m_backend->jsonMetadata(
        request,
        [path, token, shared, timeout, currentDate](nlohmann::json json, ResponsePtr response) {
            if (response && response->statusCode == kLockedStatus) {
                auto status = remoteStatus(path, json);
                (*shared)(std::unexpected(locking::FileLockingRequestError::locked(*status.lock())), statusOf(response));
                return;
            }
            (*shared)(locking::FileLockStatus::locked(locking::FileLock(path, token, timeout, currentDate())),
                      statusOf(response));
        },
        [shared](BackendError error, ResponsePtr response) {
            (*shared)(std::unexpected(locking::FileLockingRequestError::unknown(error.toError())), statusOf(response));
        });
}

void LockingRequestExecutor::lock(const std::string& path, StatusCompletion completion)
{
    sendLock(path, makeUUIDString(), std::move(completion));
}

void LockingRequestExecutor::renew(const locking::FileLock& lock, StatusCompletion completion)
{
    const auto* local = lock.local();
    if (!local) {
        completion(std::unexpected(locking::FileLockingRequestError::invalidOwner()), std::nullopt);
        return;
    }
    sendLock(lock.path(), local->token, std::move(completion));
}

void LockingRequestExecutor::unlock(const locking::FileLock& lock, StatusCompletion completion)
{
    std::optional<double> heldFor;
    if (const auto* local = lock.local())
        heldFor = std::chrono::duration<double>(m_currentDate() - local->lockedAt).count();
    auto request = std::make_shared<UnlockFileRequest>(lock.path(), heldFor);
    auto shared = std::make_shared<StatusCompletion>(std::move(completion));
    m_backend->jsonMetadata(
        request,
        [shared](nlohmann::json, ResponsePtr response) {
            (*shared)(locking::FileLockStatus::unlocked(), statusOf(response));
        },
        [shared](BackendError error, ResponsePtr response) {
            (*shared)(std::unexpected(locking::FileLockingRequestError::unknown(error.toError())), statusOf(response));
        });
}

void LockingRequestExecutor::fetchStatus(const std::string& path, StatusCompletion completion)
{
    auto request = std::make_shared<FileLockInformationRequest>(path, ItemType::file, true);
    auto shared = std::make_shared<StatusCompletion>(std::move(completion));
    m_backend->jsonMetadata(
        request,
        [path, shared](nlohmann::json json, ResponsePtr response) {
            if (json.contains("lock") && json["lock"].is_object()) {
                nlohmann::json lock = json["lock"];
                if (json.contains("collaboration") && json["collaboration"].is_object())
                    lock["collaboration"] = json["collaboration"];
                (*shared)(remoteStatus(path, lock), statusOf(response));
                return;
            }
            (*shared)(locking::FileLockStatus::unlocked(), statusOf(response));
        },
        [shared](BackendError error, ResponsePtr response) {
            (*shared)(std::unexpected(locking::FileLockingRequestError::unknown(error.toError())), statusOf(response));
        });
}

void LockingRequestExecutor::fetchStatuses(const std::string& directory, StatusesCompletion completion)
{
    auto request = std::make_shared<FolderLockingInformationRequest>(directory, true);
    auto shared = std::make_shared<StatusesCompletion>(std::move(completion));
    m_backend->jsonMetadata(
        request,
        [shared](nlohmann::json json, ResponsePtr response) {
            locking::FileLockStatusesByName statuses;
            if (json.contains("locks") && json["locks"].is_array())
                for (const auto& lock : json["locks"]) {
                    if (!lock.is_object() || !lock.contains("path") || !lock["path"].is_string())
                        continue;
                    std::string path = lock["path"].get<std::string>();
                    statuses.emplace(nameOf(path), remoteStatus(path, lock));
                }
            (*shared)(std::move(statuses), statusOf(response));
        },
        [shared](BackendError error, ResponsePtr response) {
            (*shared)(std::unexpected(locking::FileLockingRequestError::unknown(error.toError())), statusOf(response));
        });
}
