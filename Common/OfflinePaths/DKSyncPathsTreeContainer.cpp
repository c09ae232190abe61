#include "Common/OfflinePaths/DKSyncPathsTreeContainer.h"

#include <cstdio>

#include "Common/CloudPath/CloudPath.h"
#include "Common/OfflinePaths/OfflinePathRelations.h"
#include "Common/Unicode/Unicode.h"

namespace {

// The tree's spelling of a path: precomposed (the tree's keys are), from the root, without trailing slashes.
std::string treePath(std::string_view path)
{
    return CloudPath::withLeadingSlash(CloudPath::withoutTrailingSlashes(Unicode::precomposed(path)));
}

}  // namespace

void DKSyncPathsTreeContainer::reset() { m_pathStatusesTree = std::make_unique<Tree>(); }

void DKSyncPathsTreeContainer::updateSyncPathStatuses(const std::vector<SubscribedPath>& statuses)
{
    for (const auto& status : statuses)
        m_pathStatusesTree->setValue(status, treePath(status.path()));
}

std::optional<SubscribedPath> DKSyncPathsTreeContainer::syncPathForPath(const std::string& path) const
{
    return m_pathStatusesTree->valueForPath(treePath(path));
}

std::optional<SubscribedPath> DKSyncPathsTreeContainer::closestRootNodeForPath(const std::string& path) const
{
    auto node = m_pathStatusesTree->closestValuableParentNodeForPath(treePath(path));
    return node ? node->value() : std::nullopt;
}

std::vector<SubscribedPath> DKSyncPathsTreeContainer::syncPathStatuses() const { return m_pathStatusesTree->allValues(); }

void DKSyncPathsTreeContainer::removePath(const SubscribedPath& entry)
{
    m_pathStatusesTree->removeSubtreeForPath(treePath(entry.path()));
}

void DKSyncPathsTreeContainer::spreadStatusForPath(const std::string& path)
{
    auto top = m_pathStatusesTree->nodeForPath(treePath(path));
    if (!top)
        return;
    for (const auto& node : top->allNodes()) {
        auto value = node->value();
        if (value && static_cast<int>(value->status()) <= static_cast<int>(SubscribedPathStatus::itemSyncing)) {
            value->setStatus(SubscribedPathStatus::itemSynced);
            node->setValue(std::move(value));
        }
    }
}

void DKSyncPathsTreeContainer::moveSubscribedPath(const SubscribedPath& source, const SubscribedPath& destination)
{
    auto sourcePath = treePath(source.path());
    auto top = m_pathStatusesTree->nodeForPath(sourcePath);
    if (!top)
        return;
    auto moved = top->allValues();
    m_pathStatusesTree->removeSubtreeForPath(sourcePath);
    for (const auto& entry : moved) {
        auto path = OfflinePathRelations::replacingPrefix(entry.path(), source.path(), destination.path());
        m_pathStatusesTree->setValue(SubscribedPath::subscribedPathWithPath(path, entry.status()), treePath(path));
    }
}

std::string DKSyncPathsTreeContainer::description() const
{
    std::string lines;
    for (const auto& line : m_pathStatusesTree->limitedPrintValues())
        lines += (lines.empty() ? "" : "\n") + line;
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<DKSyncPathsTreeContainer:" + std::string(address) + "| " + lines + ">";
}
