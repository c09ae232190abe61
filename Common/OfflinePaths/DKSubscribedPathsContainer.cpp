// Subscribed paths and the sync-path status tree of one drive.
#include "Common/OfflinePaths/DKSubscribedPathsContainer.h"

#include <algorithm>

#include "Common/OfflinePaths/DKSyncPathsTreeContainer.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"

namespace {
using Lock = RecursiveMutexLock;

bool contains(const std::vector<SubscribedPath>& list, const SubscribedPath& entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}
}

DKSubscribedPathsContainer::DKSubscribedPathsContainer() : m_syncPathsContainer(std::make_unique<DKSyncPathsTreeContainer>()) {}

DKSubscribedPathsContainer::~DKSubscribedPathsContainer() = default;

void DKSubscribedPathsContainer::setSubscribedPaths(std::vector<SubscribedPath> paths)
{
    Lock lock(m_mutex);
    const auto& old = m_subscribedPaths;
    for (const auto& removed : old) {
        if (contains(paths, removed))
            continue;
        bool covered = std::any_of(paths.begin(), paths.end(), [&](const SubscribedPath& kept) {
            return OfflinePathRelations::isAtOrUnder(removed.path(), kept.path());
        });
        if (!covered)
            m_syncPathsContainer->removePath(removed);
    }
    std::stable_sort(paths.begin(), paths.end(),
                     [](const SubscribedPath& first, const SubscribedPath& second) { return first.path() > second.path(); });
    for (const auto& entry : paths) {
        if (!contains(old, entry) && entry.status() == SubscribedPathStatus::synced)
            m_syncPathsContainer->spreadStatusForPath(entry.path());
    }
    for (auto& entry : paths) {
        if (entry.status() != SubscribedPathStatus::stashed)
            continue;
        auto previous = std::find(old.begin(), old.end(), entry);
        if (previous != old.end() && previous->status() != SubscribedPathStatus::pending
            && previous->status() != SubscribedPathStatus::stashed)
            entry.setStatus(previous->status());
    }
    m_subscribedPaths = std::move(paths);
}

std::vector<SubscribedPath> DKSubscribedPathsContainer::subscribedPaths() const
{
    Lock lock(m_mutex);
    return m_subscribedPaths;
}

bool DKSubscribedPathsContainer::hasSubscriptions() const
{
    Lock lock(m_mutex);
    return !m_subscribedPaths.empty();
}

bool DKSubscribedPathsContainer::isPathSubscribed(const std::string& path) const
{
    Lock lock(m_mutex);
    return std::any_of(m_subscribedPaths.begin(), m_subscribedPaths.end(), [&](const SubscribedPath& entry) {
        return entry.status() != SubscribedPathStatus::excluded && OfflinePathRelations::equals(entry.path(), path);
    });
}

bool DKSubscribedPathsContainer::isPathToSubscription(const std::string& path) const
{
    Lock lock(m_mutex);
    return std::any_of(m_subscribedPaths.begin(), m_subscribedPaths.end(), [&](const SubscribedPath& entry) {
        return entry.status() != SubscribedPathStatus::excluded && OfflinePathRelations::isAtOrUnder(entry.path(), path);
    });
}

std::optional<SubscribedPath> DKSubscribedPathsContainer::subscriptionRootLocked(const std::string& path) const
{
    std::optional<SubscribedPath> root;
    for (const auto& entry : m_subscribedPaths) {
        if (!OfflinePathRelations::isAtOrUnder(path, entry.path()))
            continue;
        // Of the entries the path lies at or under, the one with the most components is the deepest
        // (the texts may differ in letter case, so they are not compared).
        if (!root || entry.path().size() > root->path().size())
            root = entry;
    }
    return root;
}

std::optional<SubscribedPath> DKSubscribedPathsContainer::subscriptionRootForPath(const std::string& path) const
{
    Lock lock(m_mutex);
    return subscriptionRootLocked(path);
}

bool DKSubscribedPathsContainer::isPathUnderSubscription(const std::string& path) const
{
    Lock lock(m_mutex);
    auto root = subscriptionRootLocked(path);
    return root && root->status() != SubscribedPathStatus::none && root->status() != SubscribedPathStatus::excluded;
}

bool DKSubscribedPathsContainer::isPathExcluded(const std::string& path) const
{
    Lock lock(m_mutex);
    return std::any_of(m_subscribedPaths.begin(), m_subscribedPaths.end(), [&](const SubscribedPath& entry) {
        return entry.status() == SubscribedPathStatus::excluded && OfflinePathRelations::equals(entry.path(), path);
    });
}

bool DKSubscribedPathsContainer::isPathUnderExcluded(const std::string& path) const
{
    Lock lock(m_mutex);
    auto root = subscriptionRootLocked(path);
    return root && root->status() == SubscribedPathStatus::excluded;
}

bool DKSubscribedPathsContainer::isPathSkipped(const std::string& path) const
{
    return calculatedStatusForPath(path) == SubscribedPathStatus::itemSkipped;
}

bool DKSubscribedPathsContainer::isPartiallySyncForPath(const std::string& path) const
{
    auto paths = subscribedPaths();
    return std::any_of(paths.begin(), paths.end(), [&](const SubscribedPath& entry) {
        return entry.status() == SubscribedPathStatus::excluded && OfflinePathRelations::isAtOrUnder(entry.path(), path);
    });
}

SubscribedPathStatus DKSubscribedPathsContainer::calculatedStatusForPath(const std::string& path) const
{
    Lock lock(m_mutex);
    auto root = subscriptionRootLocked(path);
    if (!root || root->status() == SubscribedPathStatus::none || root->status() == SubscribedPathStatus::excluded)
        return SubscribedPathStatus::none;
    if (root->status() == SubscribedPathStatus::unsubscribing)
        return SubscribedPathStatus::unsubscribing;
    auto status = m_syncPathsContainer->syncPathForPath(path);
    if (!status)
        return SubscribedPathStatus::itemSyncing;
    if (status->status() == SubscribedPathStatus::itemSynced && isPartiallySyncForPath(path))
        return SubscribedPathStatus::partiallySynced;
    return status->status();
}

std::vector<SubscribedPath> DKSubscribedPathsContainer::syncPaths() const
{
    Lock lock(m_mutex);
    return m_syncPathsContainer->syncPathStatuses();
}

std::vector<SubscribedPath> DKSubscribedPathsContainer::updateSyncPaths(const std::vector<SubscribedPath>& statuses)
{
    Lock lock(m_mutex);
    std::vector<SubscribedPath> kept;
    for (const auto& status : statuses)
        if (subscriptionRootLocked(status.path()))
            kept.push_back(status);
    m_syncPathsContainer->updateSyncPathStatuses(kept);
    return kept;
}

void DKSubscribedPathsContainer::invalidateSyncPaths(const std::vector<SubscribedPath>& paths)
{
    Lock lock(m_mutex);
    for (const auto& path : paths)
        m_syncPathsContainer->removePath(path);
}

void DKSubscribedPathsContainer::moveSubscribedPath(const SubscribedPath& source, const SubscribedPath& destination)
{
    Lock lock(m_mutex);
    m_syncPathsContainer->moveSubscribedPath(source, destination);
}
