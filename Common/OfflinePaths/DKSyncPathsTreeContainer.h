// The sync-path statuses of a drive as a tree of path components: /Shared/a/b lives at "/" -> Shared ->
// a -> b, and components are matched without regard to letter case or composition, so /A/b and /a/B are
// one node. The path /a/b/ is the node of /a/b, and a path without a leading slash is taken from the root.
#pragma once

#include <memory>
#include <string>

#include "Common/Cache/DKTreeContainer.h"
#include "Common/OfflinePaths/DKSyncPathsContainerProtocol.h"

// Not synchronized: its owner (the drive's subscribed-paths container) serializes every call.
class DKSyncPathsTreeContainer final : public DKSyncPathsContainerProtocol {
public:
    void reset() override;
    void updateSyncPathStatuses(const std::vector<SubscribedPath>& statuses) override;
    std::optional<SubscribedPath> syncPathForPath(const std::string& path) const override;
    std::optional<SubscribedPath> closestRootNodeForPath(const std::string& path) const override;
    std::vector<SubscribedPath> syncPathStatuses() const override;
    void removePath(const SubscribedPath& entry) override;
    void spreadStatusForPath(const std::string& path) override;
    void moveSubscribedPath(const SubscribedPath& source, const SubscribedPath& destination) override;

    // "<DKSyncPathsTreeContainer:0x...| ...>" with the tree's limited print, for the log.
    std::string description() const;

private:
    using Tree = DKTreeContainer<SubscribedPath>;
    std::unique_ptr<Tree> m_pathStatusesTree = std::make_unique<Tree>();
};
