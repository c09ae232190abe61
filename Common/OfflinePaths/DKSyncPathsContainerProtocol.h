// Where a drive's sync-path statuses (the statuses of single paths inside its subscriptions, as the sync
// engine reports them) are kept. A drive's subscribed-paths container holds one and reaches it only under
// its own lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Common/Models/SubscribedPath.h"

// Interface. Implementations are not synchronized: their owner serializes every call.
class DKSyncPathsContainerProtocol {
public:
    virtual ~DKSyncPathsContainerProtocol() = default;

    // Forgets every status.
    virtual void reset() = 0;
    // Stores each entry under its path, replacing a status stored there; every other status stays.
    virtual void updateSyncPathStatuses(const std::vector<SubscribedPath>& statuses) = 0;
    // The status stored under exactly this path (letter case and composition ignored), or none.
    virtual std::optional<SubscribedPath> syncPathForPath(const std::string& path) const = 0;
    // The status of the deepest path at or above this one (the path itself included) that has one.
    virtual std::optional<SubscribedPath> closestRootNodeForPath(const std::string& path) const = 0;
    // Every stored status, each one before the statuses below it.
    virtual std::vector<SubscribedPath> syncPathStatuses() const = 0;
    // Drops the status at the entry's path and every status below it.
    virtual void removePath(const SubscribedPath& entry) = 0;
    // Every status at or under the path whose value is 5 or less becomes 4 (synced inside a subscription).
    virtual void spreadStatusForPath(const std::string& path) = 0;
    // Moves the statuses at and under the source's path below the destination's path, each keeping its value.
    virtual void moveSubscribedPath(const SubscribedPath& source, const SubscribedPath& destination) = 0;
};
