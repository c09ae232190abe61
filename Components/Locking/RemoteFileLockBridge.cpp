/*
 * Turns an engine lock status or a JSON object into the value that stands for another party's
 * lock, and writes that value back as JSON. Owner and collaboration are independent of each other:
 * the writer leaves out an absent one and the reader accepts the gap, so a lock with neither
 * survives the round trip as {}.
 */
#include "Components/Locking/RemoteFileLockBridge.h"

std::optional<RemoteFileLockBridge> RemoteFileLockBridge::fromStatus(const locking::FileLockStatus& status)
{
    const locking::FileLock* lock = status.lock();
    if (!lock)
        return std::nullopt;
    const auto* remote = lock->remote();
    if (!remote)
        return std::nullopt;
    std::optional<OVCollaboration> collaboration;
    if (remote->collaboration)
        collaboration = CollaborationBridge::fromEngine(*remote->collaboration);
    return RemoteFileLockBridge(FileLockOwnerBridge::fromEngine(remote->owner), std::move(collaboration));
}

Expected<RemoteFileLockBridge> RemoteFileLockBridge::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(Error::make("com.orvane.RemoteFileLock.coding", 0, "Expected a remote lock object"));
    std::optional<OVFileLockOwner> owner;
    std::optional<OVCollaboration> collaboration;
    // An explicit null counts as absent, while a present but malformed member makes TRY return its
    // error from here, so no half-decoded lock comes out.
    if (auto member = json.find("owner"); member != json.end() && !member->is_null())
        owner = TRY(FileLockOwnerBridge::decodeFrom(*member));
    if (auto member = json.find("collaboration"); member != json.end() && !member->is_null())
        collaboration = TRY(CollaborationBridge::fromJson(*member));
    return RemoteFileLockBridge(std::move(owner), std::move(collaboration));
}

nlohmann::json RemoteFileLockBridge::toJson() const
{
    nlohmann::json json = nlohmann::json::object();
    if (m_owner)
        json["owner"] = *m_owner->encode();
    if (m_collaboration)
        json["collaboration"] = m_collaboration->toJson();
    return json;
}
