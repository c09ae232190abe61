#include "FileSystem/Transfers/Locking/FileLocksForwarder.h"

#include "Common/CloudPath/CloudPath.h"
#include "Components/Locking/IPCRequests.h"

FileLocksForwarder::FileLocksForwarder(DispatchQueuePtr dispatchQueue, Call call, std::string driveId)
    : m_dispatchQueue(std::move(dispatchQueue)), m_call(std::move(call)), m_driveId(std::move(driveId))
{
}

void FileLocksForwarder::send(std::string method, nlohmann::json params)
{
    if (!m_call)
        return;
    m_dispatchQueue->async([call = m_call, method = std::move(method), params = std::move(params)] { call(method, params); });
}

void FileLocksForwarder::didStoreLockStatus(const locking::FileLockStatus& status, const std::string& path,
                                            const locking::FileLocksStoragePolicy& policy, locking::TimePoint timestamp)
{
    if (!m_call)
        return;
    // Made into JSON on the queue: a listing stores one status for each of its files, on its own thread.
    m_dispatchQueue->async([call = m_call, payload = IPCRequests::DidStoreLockStatus{m_driveId, status, path, policy, timestamp}] {
        call(payload.kMethod, payload.toJson());
    });
}

void FileLocksForwarder::didStoreLockStatuses(const locking::FileLockStatusesByName& statuses, const std::string& directory,
                                              const locking::FileLocksStoragePolicy& policy, locking::TimePoint timestamp)
{
    // The engine keys a directory's statuses by item name; the report keys them by item path, so that an
    // unlocked item keeps its name too.
    IPCRequests::DidStoreLockStatuses payload{m_driveId, {}, directory, policy, timestamp};
    for (const auto& [name, status] : statuses)
        payload.statuses.insert_or_assign(CloudPath::join(directory, name), status);
    send(payload.kMethod, payload.toJson());
}

void FileLocksForwarder::didClearLockStatus(const std::string& path)
{
    IPCRequests::DidClearLockStatus payload{m_driveId, path};
    send(payload.kMethod, payload.toJson());
}

void FileLocksForwarder::didClearRemoteLockStatuses()
{
    IPCRequests::DidClearRemoteLockStatuses payload{m_driveId};
    send(payload.kMethod, payload.toJson());
}
