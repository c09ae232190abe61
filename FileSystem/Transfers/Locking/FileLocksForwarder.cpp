#include "FileSystem/Transfers/Locking/FileLocksForwarder.h"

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
    send("locking_did_store_lock_status", {{"driveId", m_driveId},
                                           {"status", status.toJson(locking::TokenForm::withheld)},
                                           {"path", path},
                                           {"policy", policy.toJson()},
                                           {"timestamp", locking::secondsSinceReferenceDate(timestamp)}});
}

void FileLocksForwarder::didStoreLockStatuses(const locking::FileLockStatusesByName& statuses, const std::string& directory,
                                              const locking::FileLocksStoragePolicy& policy, locking::TimePoint timestamp)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, status] : statuses)
        list.push_back(status.toJson(locking::TokenForm::withheld));
    send("locking_did_store_lock_statuses", {{"driveId", m_driveId},
                                             {"statuses", std::move(list)},
                                             {"directory", directory},
                                             {"policy", policy.toJson()},
                                             {"timestamp", locking::secondsSinceReferenceDate(timestamp)}});
}

void FileLocksForwarder::didClearLockStatus(const std::string& path)
{
    send("locking_did_clear_lock_status", {{"driveId", m_driveId}, {"path", path}});
}

void FileLocksForwarder::didClearRemoteLockStatuses()
{
    send("locking_did_clear_remote_lock_statuses", {{"driveId", m_driveId}});
}
