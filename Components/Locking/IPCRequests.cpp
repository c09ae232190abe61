#include "Components/Locking/IPCRequests.h"

#include "Locking/LockingJsonReader.h"

namespace {

using locking::LockingDecodingError;
using locking::LockingJsonReader;

// A status as it crosses: the lock token withheld; a remote lock must carry its "collaboration" member
// (null when there is no co-editing).
Expected<locking::FileLockStatus> statusFrom(const nlohmann::json& json)
{
    if (json.is_object() && json.value("kind", "") == "locked") {
        const nlohmann::json* lock = TRY(LockingJsonReader::object(json, "lock"));
        if (lock->value("origin", "") == "remote" && !lock->contains("collaboration"))
            return makeUnexpected(LockingDecodingError::make(LockingDecodingError::keyNotFound, "collaboration"));
    }
    return locking::FileLockStatus::fromJson(json);
}

Expected<locking::FileLockStatus> memberStatus(const nlohmann::json& params, const char* key)
{
    const nlohmann::json* status = TRY(LockingJsonReader::object(params, key));
    return statusFrom(*status);
}

Expected<locking::FileLocksStoragePolicy> memberPolicy(const nlohmann::json& params)
{
    const nlohmann::json* policy = TRY(LockingJsonReader::object(params, "policy"));
    return locking::FileLocksStoragePolicy::fromJson(*policy);
}

Expected<locking::TimePoint> memberTime(const nlohmann::json& params)
{
    return locking::dateFromSecondsSinceReferenceDate(TRY(LockingJsonReader::number(params, "timestamp")));
}

}  // namespace

nlohmann::json IPCRequests::DidStoreLockStatus::toJson() const
{
    return {{"driveId", driveId},
            {"status", status.toJson(locking::TokenForm::withheld)},
            {"path", path},
            {"policy", policy.toJson()},
            {"timestamp", locking::secondsSinceReferenceDate(timestamp)}};
}

Expected<IPCRequests::DidStoreLockStatus> IPCRequests::DidStoreLockStatus::fromJson(const nlohmann::json& params)
{
    auto driveId = TRY(LockingJsonReader::text(params, "driveId"));
    auto status = TRY(memberStatus(params, "status"));
    auto path = TRY(LockingJsonReader::text(params, "path"));
    auto policy = TRY(memberPolicy(params));
    auto timestamp = TRY(memberTime(params));
    return DidStoreLockStatus{std::move(driveId), std::move(status), std::move(path), policy, timestamp};
}

nlohmann::json IPCRequests::DidStoreLockStatuses::toJson() const
{
    nlohmann::json byPath = nlohmann::json::object();
    for (const auto& [itemPath, status] : statuses)
        byPath[itemPath] = status.toJson(locking::TokenForm::withheld);
    return {{"driveId", driveId},
            {"statuses", std::move(byPath)},
            {"directory", directory},
            {"policy", policy.toJson()},
            {"timestamp", locking::secondsSinceReferenceDate(timestamp)}};
}

Expected<IPCRequests::DidStoreLockStatuses> IPCRequests::DidStoreLockStatuses::fromJson(const nlohmann::json& params)
{
    auto driveId = TRY(LockingJsonReader::text(params, "driveId"));
    const nlohmann::json* given = TRY(LockingJsonReader::object(params, "statuses"));
    std::map<std::string, locking::FileLockStatus> statuses;
    for (const auto& [itemPath, status] : given->items())
        statuses.insert_or_assign(itemPath, TRY(statusFrom(status)));
    auto directory = TRY(LockingJsonReader::text(params, "directory"));
    auto policy = TRY(memberPolicy(params));
    auto timestamp = TRY(memberTime(params));
    return DidStoreLockStatuses{std::move(driveId), std::move(statuses), std::move(directory), policy, timestamp};
}

nlohmann::json IPCRequests::DidClearLockStatus::toJson() const
{
    return {{"driveId", driveId}, {"path", path}};
}

Expected<IPCRequests::DidClearLockStatus> IPCRequests::DidClearLockStatus::fromJson(const nlohmann::json& params)
{
    auto driveId = TRY(LockingJsonReader::text(params, "driveId"));
    auto path = TRY(LockingJsonReader::text(params, "path"));
    return DidClearLockStatus{std::move(driveId), std::move(path)};
}

nlohmann::json IPCRequests::DidClearRemoteLockStatuses::toJson() const
{
    return {{"driveId", driveId}};
}

Expected<IPCRequests::DidClearRemoteLockStatuses> IPCRequests::DidClearRemoteLockStatuses::fromJson(
    const nlohmann::json& params)
{
    return DidClearRemoteLockStatuses{TRY(LockingJsonReader::text(params, "driveId"))};
}
