// The path tree that keeps a drive's sync-path statuses: one node per path whatever its letter case,
// composition or trailing slash, lookups of the exact and of the closest status, and the whole-subtree
// changes (removal, spreading "synced", a move).
#include <gtest/gtest.h>

#include <algorithm>

#include "Common/OfflinePaths/DKSyncPathsTreeContainer.h"

namespace {

using PathStatus = SubscribedPathStatus;

SubscribedPath entry(const std::string& path, PathStatus status) { return SubscribedPath::subscribedPathWithPath(path, status); }

// "path:status" of every stored entry, sorted (sibling order is the tree's own).
std::vector<std::string> stored(const DKSyncPathsTreeContainer& tree)
{
    std::vector<std::string> texts;
    for (const auto& value : tree.syncPathStatuses())
        texts.push_back(value.path() + ":" + std::to_string(static_cast<int>(value.status())));
    std::sort(texts.begin(), texts.end());
    return texts;
}

class SyncPathsTreeContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.updateSyncPathStatuses({entry("/Shared/A", PathStatus::itemSynced), entry("/Shared/A/b.txt", PathStatus::itemSyncing),
                                     entry("/Shared/A/Sub/c.txt", PathStatus::itemFailed), entry("/Shared/A/Sub", PathStatus::none),
                                     entry("/Shared/B", PathStatus::pending)});
    }
    DKSyncPathsTreeContainer tree;
};

}  // namespace

TEST_F(SyncPathsTreeContainerTest, OnePathIsOneNodeWhateverItsSpelling)
{
    struct Case {
        const char* path;
        std::optional<const char*> found;
    };
    const Case cases[] = {
        {"/Shared/A/b.txt", "/Shared/A/b.txt"},  {"/shared/a/B.TXT", "/Shared/A/b.txt"},
        {"/Shared/A/", "/Shared/A"},             {"Shared/A", "/Shared/A"},
        {"/Shared/A/Sub/c.txt", "/Shared/A/Sub/c.txt"},
        {"/Shared/A/missing", std::nullopt},     {"/Shared", std::nullopt},
        {"/Shared/Ab", std::nullopt},
    };
    for (const auto& testCase : cases) {
        auto found = tree.syncPathForPath(testCase.path);
        ASSERT_EQ(found.has_value(), testCase.found.has_value()) << testCase.path;
        if (found) {
            EXPECT_EQ(found->path(), *testCase.found) << testCase.path;
        }
    }

    // A new status under another spelling replaces the one stored; the others stay.
    tree.updateSyncPathStatuses({entry("/SHARED/a/b.txt", PathStatus::itemSkipped)});
    EXPECT_EQ(stored(tree), (std::vector<std::string>{"/SHARED/a/b.txt:6", "/Shared/A/Sub/c.txt:7", "/Shared/A/Sub:0",
                                                      "/Shared/A:4", "/Shared/B:2"}));
}

TEST_F(SyncPathsTreeContainerTest, ComposedAndDecomposedNamesAreOneNode)
{
    tree.updateSyncPathStatuses({entry("/Shared/\xC3\xA9t\xC3\xA9", PathStatus::itemSynced)});
    auto found = tree.syncPathForPath("/Shared/e\xCC\x81t\xC3\xA9");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status(), PathStatus::itemSynced);
}

TEST_F(SyncPathsTreeContainerTest, TheClosestStatusIsTheDeepestAtOrAboveThePath)
{
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {"/Shared/A/Sub/c.txt", "/Shared/A/Sub/c.txt"}, {"/Shared/A/Sub/d/e", "/Shared/A/Sub"},
        {"/Shared/A/x", "/Shared/A"},                   {"/Shared/C/x", std::nullopt},
        {"/Shared", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        auto found = tree.closestRootNodeForPath(path);
        ASSERT_EQ(found.has_value(), expected.has_value()) << path;
        if (found) {
            EXPECT_EQ(found->path(), *expected) << path;
        }
    }
}

TEST_F(SyncPathsTreeContainerTest, EveryStatusComesBeforeTheStatusesBelowIt)
{
    auto all = tree.syncPathStatuses();
    ASSERT_EQ(all.size(), 5u);
    auto position = [&](const std::string& path) {
        return std::find_if(all.begin(), all.end(), [&](const SubscribedPath& value) { return value.path() == path; }) - all.begin();
    };
    EXPECT_LT(position("/Shared/A"), position("/Shared/A/b.txt"));
    EXPECT_LT(position("/Shared/A"), position("/Shared/A/Sub"));
    EXPECT_LT(position("/Shared/A/Sub"), position("/Shared/A/Sub/c.txt"));
}

TEST_F(SyncPathsTreeContainerTest, SubtreeChangesTouchOnlyTheSubtree)
{
    // Spreading turns 0 to 5 into 4 at and under the path, and leaves 6 and above and everything outside.
    tree.spreadStatusForPath("/shared/a");
    tree.spreadStatusForPath("/Shared/Nowhere");
    EXPECT_EQ(stored(tree), (std::vector<std::string>{"/Shared/A/Sub/c.txt:7", "/Shared/A/Sub:4", "/Shared/A/b.txt:4",
                                                      "/Shared/A:4", "/Shared/B:2"}));

    // A move takes the subtree below the destination with the statuses it had.
    tree.moveSubscribedPath(entry("/Shared/A/Sub", PathStatus::none), entry("/Shared/B/Moved", PathStatus::none));
    EXPECT_EQ(stored(tree), (std::vector<std::string>{"/Shared/A/b.txt:4", "/Shared/A:4", "/Shared/B/Moved/c.txt:7",
                                                      "/Shared/B/Moved:4", "/Shared/B:2"}));
    EXPECT_FALSE(tree.syncPathForPath("/Shared/A/Sub/c.txt"));

    // Removing a path drops its subtree; a sibling whose name only begins alike stays.
    tree.updateSyncPathStatuses({entry("/Shared/Ab", PathStatus::itemSynced)});
    tree.removePath(entry("/SHARED/A", PathStatus::none));
    EXPECT_EQ(stored(tree), (std::vector<std::string>{"/Shared/Ab:4", "/Shared/B/Moved/c.txt:7", "/Shared/B/Moved:4",
                                                      "/Shared/B:2"}));

    tree.reset();
    EXPECT_TRUE(tree.syncPathStatuses().empty());
    EXPECT_FALSE(tree.closestRootNodeForPath("/Shared/B/x"));
}

TEST_F(SyncPathsTreeContainerTest, ItsDescriptionNamesTheClassAndPrintsTheTree)
{
    auto text = tree.description();
    EXPECT_TRUE(text.starts_with("<DKSyncPathsTreeContainer:0x")) << text;
    EXPECT_NE(text.find("| "), std::string::npos) << text;
    EXPECT_NE(text.find("b.txt"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(">")) << text;
}
