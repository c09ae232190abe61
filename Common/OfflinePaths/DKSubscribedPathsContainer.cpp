// Subscribed paths and the sync-path status tree of one drive.
#include "Common/OfflinePaths/DKSubscribedPathsContainer.h"

#include <algorithm>

#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Common/Unicode/Unicode.h"

namespace {
using Lock = RecursiveMutexLock;

std::vector<std::string> nodeKeys(const std::string& path)
{
    std::vector<std::string> keys{"/"};
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            keys.push_back(Unicode::lowercasedPrecomposed(std::string_view(path).substr(start, end - start)));
        start = end + 1;
    }
    return keys;
}

bool contains(const std::vector<SubscribedPath>& list, const SubscribedPath& entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}
}

DKSubscribedPathsContainer::Node* DKSubscribedPathsContainer::nodeLocked(const std::string& path, bool create)
{
    Node* node = &m_root;
    for (const auto& key : nodeKeys(path)) {
        auto found = node->children.find(key);
        if (found == node->children.end()) {
            if (!create)
                return nullptr;
            found = node->children.emplace(key, Node{}).first;
        }
        node = &found->second;
    }
    return node;
}

const DKSubscribedPathsContainer::Node* DKSubscribedPathsContainer::nodeLocked(const std::string& path) const
{
    const Node* node = &m_root;
    for (const auto& key : nodeKeys(path)) {
        auto found = node->children.find(key);
        if (found == node->children.end())
            return nullptr;
        node = &found->second;
    }
    return node;
}

void DKSubscribedPathsContainer::removePathLocked(const std::string& path)
{
    auto keys = nodeKeys(path);
    Node* parent = &m_root;
    for (std::size_t index = 0; index + 1 < keys.size(); ++index) {
        auto found = parent->children.find(keys[index]);
        if (found == parent->children.end())
            return;
        parent = &found->second;
    }
    parent->children.erase(keys.back());
}

void DKSubscribedPathsContainer::collectLocked(const Node& node, std::vector<SubscribedPath>& into) const
{
    if (node.value)
        into.push_back(*node.value);
    for (const auto& [key, child] : node.children)
        collectLocked(child, into);
}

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
            removePathLocked(removed.path());
    }
    std::stable_sort(paths.begin(), paths.end(),
                     [](const SubscribedPath& first, const SubscribedPath& second) { return first.path() > second.path(); });
    for (const auto& entry : paths) {
        if (contains(old, entry) || entry.status() != SubscribedPathStatus::synced)
            continue;
        if (Node* node = nodeLocked(entry.path(), false)) {
            std::vector<Node*> pending{node};
            while (!pending.empty()) {
                Node* current = pending.back();
                pending.pop_back();
                if (current->value && static_cast<int>(current->value->status()) <= 5)
                    current->value->setStatus(SubscribedPathStatus::itemSynced);
                for (auto& [key, child] : current->children)
                    pending.push_back(&child);
            }
        }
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
    const Node* node = nodeLocked(path);
    if (!node || !node->value)
        return SubscribedPathStatus::itemSyncing;
    if (node->value->status() == SubscribedPathStatus::itemSynced && isPartiallySyncForPath(path))
        return SubscribedPathStatus::partiallySynced;
    return node->value->status();
}

std::vector<SubscribedPath> DKSubscribedPathsContainer::syncPaths() const
{
    Lock lock(m_mutex);
    std::vector<SubscribedPath> all;
    collectLocked(m_root, all);
    return all;
}

std::vector<SubscribedPath> DKSubscribedPathsContainer::updateSyncPaths(const std::vector<SubscribedPath>& statuses)
{
    Lock lock(m_mutex);
    std::vector<SubscribedPath> kept;
    for (const auto& status : statuses) {
        if (!subscriptionRootLocked(status.path()))
            continue;
        kept.push_back(status);
        nodeLocked(status.path(), true)->value = status;
    }
    return kept;
}

void DKSubscribedPathsContainer::invalidateSyncPaths(const std::vector<SubscribedPath>& paths)
{
    Lock lock(m_mutex);
    for (const auto& path : paths)
        removePathLocked(path.path());
}

void DKSubscribedPathsContainer::moveSubscribedPath(const SubscribedPath& source, const SubscribedPath& destination)
{
    Lock lock(m_mutex);
    const Node* node = nodeLocked(source.path());
    if (!node)
        return;
    std::vector<SubscribedPath> moved;
    collectLocked(*node, moved);
    removePathLocked(source.path());
    for (const auto& entry : moved) {
        auto path = OfflinePathRelations::replacingPrefix(entry.path(), source.path(), destination.path());
        nodeLocked(path, true)->value = SubscribedPath::subscribedPathWithPath(path, entry.status());
    }
}
