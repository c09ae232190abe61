// One drive's offline state: its subscribed paths (subscriptions and the sub-paths excluded from them) and
// the sync-path status of every single path inside a subscription, with the status questions badges and
// listings ask. The sync-path statuses live in a sync-paths container, the path tree, where /A/b and /a/B
// are one node.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Models/SubscribedPath.h"
#include "Common/OfflinePaths/DKSyncPathsContainerProtocol.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods, under one recursive lock (the operations call each other while holding it).
class DKSubscribedPathsContainer {
public:
    DKSubscribedPathsContainer();
    ~DKSubscribedPathsContainer();
    DKSubscribedPathsContainer(const DKSubscribedPathsContainer&) = delete;
    DKSubscribedPathsContainer& operator=(const DKSubscribedPathsContainer&) = delete;

    // Replaces the subscribed paths: statuses under a removed subscription go unless another subscription
    // still covers them; a new synced subscription turns the statuses 0 to 5 below it into 4; an entry
    // reported as held back (10) keeps the earlier status of its path unless that was 2 or 10.
    void setSubscribedPaths(std::vector<SubscribedPath> paths);
    // In descending plain character order of path.
    std::vector<SubscribedPath> subscribedPaths() const;
    bool hasSubscriptions() const;

    bool isPathSubscribed(const std::string& path) const;
    bool isPathToSubscription(const std::string& path) const;
    bool isPathUnderSubscription(const std::string& path) const;
    bool isPathExcluded(const std::string& path) const;
    bool isPathUnderExcluded(const std::string& path) const;
    bool isPathSkipped(const std::string& path) const;
    bool isPartiallySyncForPath(const std::string& path) const;
    // The deepest subscribed entry the path lies at or under.
    std::optional<SubscribedPath> subscriptionRootForPath(const std::string& path) const;
    SubscribedPathStatus calculatedStatusForPath(const std::string& path) const;

    // Every stored sync-path status (a node before its children).
    std::vector<SubscribedPath> syncPaths() const;
    // Stores the statuses that lie inside a subscription and answers those.
    std::vector<SubscribedPath> updateSyncPaths(const std::vector<SubscribedPath>& statuses);
    // Drops the statuses at and under each path.
    void invalidateSyncPaths(const std::vector<SubscribedPath>& paths);
    // Moves the statuses at and under source to destination; the subscriptions stay as they are.
    void moveSubscribedPath(const SubscribedPath& source, const SubscribedPath& destination);

private:
    std::optional<SubscribedPath> subscriptionRootLocked(const std::string& path) const REQUIRES(m_mutex);

    mutable RecursiveMutex m_mutex;
    std::vector<SubscribedPath> m_subscribedPaths GUARDED_BY(m_mutex);
    // A DKSyncPathsTreeContainer from construction on; reached only under m_mutex.
    const std::unique_ptr<DKSyncPathsContainerProtocol> m_syncPathsContainer PT_GUARDED_BY(m_mutex);
};
