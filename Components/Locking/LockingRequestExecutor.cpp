#include "Components/Locking/LockingRequestExecutor.h"

#include "Common/CloudPath/CloudPath.h"
#include "Components/Locking/LockPayloads.h"
#include "Locking/LockingJsonReader.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"

namespace {

constexpr int kLockedStatus = 423;
constexpr int kNotFoundStatus = 404;
constexpr int kForbiddenStatus = 403;

using locking::FileLockingRequestError;
using locking::FileLockStatus;

std::optional<int> statusOf(const ResponsePtr& response)
{
    return response && response->isHTTP ? std::optional<int>(response->statusCode) : std::nullopt;
}

Error decodingError(const std::string& message)
{
    return Error::make(locking::LockingDecodingError::kDomain, locking::LockingDecodingError::typeMismatch, message);
}

// The body as JSON; a body that is not JSON is a decoding error.
Expected<nlohmann::json> parsed(const Bytes& data)
{
    auto json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded())
        return makeUnexpected(decodingError("The answer is not JSON"));
    return json;
}

template <typename Payload>
Expected<Payload> decoded(const Bytes& data)
{
    auto json = TRY(parsed(data));
    return Payload::decode(json);
}

FileLockingRequestError unknown(Error error)
{
    return FileLockingRequestError::unknown(std::move(error));
}

}  // namespace

LockingRequestExecutor::LockingRequestExecutor(std::string userId, std::shared_ptr<OVBackendService> backend,
                                               std::chrono::seconds defaultTimeout, ProcessesProvider processesProvider,
                                               CurrentDateProvider currentDateProvider)
    : m_userId(std::move(userId)), m_backend(std::move(backend)), m_defaultTimeout(defaultTimeout),
      m_processesProvider(std::move(processesProvider)),
      m_currentDateProvider(currentDateProvider ? std::move(currentDateProvider)
                                                : CurrentDateProvider([] { return std::chrono::system_clock::now(); }))
{
}

const locking::FileLockOwner& LockingRequestExecutor::unknownOwner()
{
    static const locking::FileLockOwner owner{"-1", "Unknown", "User", std::string("unknown")};
    return owner;
}

void LockingRequestExecutor::sendLock(const std::string& path, const std::string& token,
                                      std::optional<locking::TimePoint> lockedAt, StatusCompletion completion)
{
    auto processes = m_processesProvider ? m_processesProvider(path) : std::vector<std::string>{};
    auto request = std::make_shared<LockFileRequest>(path, processes, token, static_cast<long>(m_defaultTimeout.count()));
    auto shared = std::make_shared<StatusCompletion>(std::move(completion));
    bool renewal = lockedAt.has_value();
    m_backend->metadata(
        request,
        [path, lockedAt, renewal, shared, currentDate = m_currentDateProvider](Bytes data, ResponsePtr response) {
            auto status = statusOf(response);
            // A renewal reads every accepted answer as a granted lock; a first lock reads 423 as the owner
            // who stands in the way.
            if (!renewal && status == kLockedStatus) {
                auto payload = decoded<LockPayloads::FileAlreadyLockedPayload>(data);
                if (!payload) {
                    (*shared)(std::unexpected(unknown(payload.error())), status);
                    return;
                }
                locking::FileLock other(path, std::move(payload->lockOwner), std::nullopt);
                (*shared)(std::unexpected(FileLockingRequestError::locked(std::move(other))), status);
                return;
            }
            auto payload = decoded<LockPayloads::LockFilePayload>(data);
            if (!payload) {
                (*shared)(std::unexpected(unknown(payload.error())), status);
                return;
            }
            locking::FileLock own(path, std::move(payload->lockToken), locking::Seconds(payload->timeout),
                                  lockedAt ? *lockedAt : currentDate());
            (*shared)(FileLockStatus::locked(std::move(own)), status);
        },
        [shared](BackendError error, ResponsePtr response) {
            (*shared)(std::unexpected(unknown(error.toError())), statusOf(response));
        });
}

void LockingRequestExecutor::lock(const std::string& path, StatusCompletion completion)
{
    sendLock(path, std::string(), std::nullopt, std::move(completion));
}

void LockingRequestExecutor::renew(const locking::FileLock& lock, StatusCompletion completion)
{
    const auto* local = lock.local();
    if (!local) {
        completion(std::unexpected(FileLockingRequestError::invalidOwner()), std::nullopt);
        return;
    }
    sendLock(lock.path(), local->token, local->lockedAt, std::move(completion));
}

void LockingRequestExecutor::unlock(const locking::FileLock& lock, StatusCompletion completion)
{
    const auto* local = lock.local();
    if (!local) {
        completion(std::unexpected(FileLockingRequestError::invalidOwner()), std::nullopt);
        return;
    }
    // The token travels in the lock-token header, which the daemon's backend middleware adds per path.
    double totalLockTime = std::chrono::duration<double>(m_currentDateProvider() - local->lockedAt).count();
    auto request = std::make_shared<UnlockFileRequest>(lock.path(), totalLockTime);
    auto shared = std::make_shared<StatusCompletion>(std::move(completion));
    m_backend->metadata(
        request,
        [shared](Bytes, ResponsePtr response) { (*shared)(FileLockStatus::unlocked(), statusOf(response)); },
        [shared](BackendError error, ResponsePtr response) {
            auto status = statusOf(response);
            if (status == kForbiddenStatus || status == kNotFoundStatus || status == kLockedStatus) {
                (*shared)(FileLockStatus::unlocked(), status);
                return;
            }
            (*shared)(std::unexpected(unknown(error.toError())), status);
        });
}

void LockingRequestExecutor::fetchStatus(const std::string& path, StatusCompletion completion)
{
    auto request = std::make_shared<FileLockInformationRequest>(path, ItemType::file, true);
    auto shared = std::make_shared<StatusCompletion>(std::move(completion));
    m_backend->metadata(
        request,
        [path, shared](Bytes data, ResponsePtr response) {
            auto status = statusOf(response);
            if (!status || *status == kNotFoundStatus) {
                (*shared)(FileLockStatus::unlocked(), status);
                return;
            }
            auto payload = decoded<LockPayloads::LockForFilePayload>(data);
            if (!payload) {
                (*shared)(std::unexpected(unknown(payload.error())), status);
                return;
            }
            if (!payload->isLocked) {
                (*shared)(FileLockStatus::unlocked(), status);
                return;
            }
            if (!payload->owner) {
                (*shared)(FileLockStatus::locked(locking::FileLock(path, unknownOwner(), std::nullopt)), status);
                return;
            }
            (*shared)(FileLockStatus::locked(locking::FileLock(path, std::move(*payload->owner),
                                                               std::move(payload->collaboration))),
                      status);
        },
        [shared](BackendError error, ResponsePtr response) {
            (*shared)(std::unexpected(unknown(error.toError())), statusOf(response));
        });
}

void LockingRequestExecutor::fetchStatuses(const std::string& directory, StatusesCompletion completion)
{
    auto request = std::make_shared<FolderLockingInformationRequest>(directory, true);
    auto shared = std::make_shared<StatusesCompletion>(std::move(completion));
    m_backend->metadata(
        request,
        [directory, shared](Bytes data, ResponsePtr response) {
            auto status = statusOf(response);
            auto payload = decoded<LockPayloads::LocksInDirectoryPayload>(data);
            if (!payload) {
                (*shared)(std::unexpected(unknown(payload.error())), status);
                return;
            }
            locking::FileLockStatusesByName statuses;
            for (auto& entry : payload->locks) {
                std::string fullPath = CloudPath::join(directory, entry.fileName);
                std::string key = CloudPath::lastComponent(fullPath);
                locking::FileLock lock(fullPath, std::move(entry.lockOwner), std::move(entry.collaboration));
                statuses.insert_or_assign(std::move(key), FileLockStatus::locked(std::move(lock)));
            }
            (*shared)(std::move(statuses), status);
        },
        [shared](BackendError error, ResponsePtr response) {
            (*shared)(std::unexpected(unknown(error.toError())), statusOf(response));
        });
}
