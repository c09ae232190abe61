// A lock that another party holds, reduced to what the application's user-facing code needs: who holds
// it and the co-editing session it belongs to. Locks held through this client are no remote lock.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "Components/Locking/CollaborationBridge.h"
#include "Components/Locking/FileLockOwnerBridge.h"
#include "Locking/FileLockStatus.h"
#include "Platform/Error.h"

// Immutable value; thread-safe.
class RemoteFileLockBridge {
public:
    // None for an unlocked status and for a lock of local origin (held through this client).
    static std::optional<RemoteFileLockBridge> fromStatus(const locking::FileLockStatus& status);
    // {"owner": owner's dictionary form, "collaboration": collaboration's JSON form}, both optional; fails
    // only when a present member is not a valid owner or collaboration. {} is a lock of nobody.
    static Expected<RemoteFileLockBridge> fromJson(const nlohmann::json& json);

    const std::optional<OVFileLockOwner>& owner() const { return m_owner; }
    const std::optional<OVCollaboration>& collaboration() const { return m_collaboration; }

    // Members written only when present.
    nlohmann::json toJson() const;

    bool operator==(const RemoteFileLockBridge&) const = default;

private:
    RemoteFileLockBridge(std::optional<OVFileLockOwner> owner, std::optional<OVCollaboration> collaboration)
        : m_owner(std::move(owner)), m_collaboration(std::move(collaboration))
    {
    }

    std::optional<OVFileLockOwner> m_owner;
    std::optional<OVCollaboration> m_collaboration;
};

using OVRemoteFileLock = RemoteFileLockBridge;
