/*
 * Exercises the container that keeps a list of synced folders per drive id. Adding and removing
 * answer whether anything changed, and the path queries are checked against folders added
 * beforehand. Matching by coverage ignores case, while removal and the stored check want the exact
 * spelling.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Common/Models/DKVortiqSyncedContainer.h"

namespace {

// Sorting a copy keeps the checks independent of the order in which the container returns its
// folders.
std::vector<std::string> sorted(std::vector<std::string> folders)
{
    std::ranges::sort(folders);
    return folders;
}

// A new folder covers the stored ones at or below it, whatever their letter case; a folder stored
// exactly is refused; one below a stored folder is added all the same.
TEST(VortiqSyncedContainer, AddingAFolderDropsTheFoldersItCoversAndAnswersWhetherItChangedAnything)
{
    DKVortiqSyncedContainer container;
    EXPECT_TRUE(container.addSyncedFolder("/Shared/A/B", "d1"));
    EXPECT_TRUE(container.addSyncedFolder("/shared/a/C", "d1"));
    EXPECT_TRUE(container.addSyncedFolder("/Shared/AB", "d1"));
    // This drops "/Shared/A/B" and "/shared/a/C" but not "/Shared/AB", which merely begins with
    // the same letters.
    EXPECT_TRUE(container.addSyncedFolder("/Shared/A", "d1"));
    EXPECT_EQ(sorted(container.syncedFoldersForDriveId("d1")), (std::vector<std::string>{"/Shared/A", "/Shared/AB"}));

    EXPECT_FALSE(container.addSyncedFolder("/Shared/A", "d1"));
    // Another spelling is not an exact match, so it is accepted and replaces "/Shared/A".
    EXPECT_TRUE(container.addSyncedFolder("/Shared/a", "d1"));
    EXPECT_EQ(sorted(container.syncedFoldersForDriveId("d1")), (std::vector<std::string>{"/Shared/AB", "/Shared/a"}));
    EXPECT_TRUE(container.addSyncedFolder("/Shared/a/deeper", "d1"));
    EXPECT_EQ(container.syncedFoldersForDriveId("d1").size(), 3u);

    EXPECT_TRUE(container.syncedFoldersForDriveId("other").empty());
    EXPECT_FALSE(container.removeSyncedFolder("/shared/ab", "d1")) << "a removal names the stored folder exactly";
    EXPECT_TRUE(container.removeSyncedFolder("/Shared/AB", "d1"));
    container.removeAllSyncedFolders("d1");
    EXPECT_TRUE(container.syncedFoldersForDriveId("d1").empty());
}

TEST(VortiqSyncedContainer, APathLiesUnderAFolderByWholeComponentsWithoutRegardToCase)
{
    DKVortiqSyncedContainer container;
    container.addSyncedFolder("/Shared/A", "d1");
    struct Case {
        std::string path;
        bool under;
        bool stored;
    };
    // The two answers part where the spelling differs: "/Shared/A/" and "/shared/a" lie under the
    // folder but are not stored as such.
    for (const auto& test : std::vector<Case>{{"/Shared/A", true, true},
                                              {"/Shared/A/", true, false},
                                              {"/shared/a/x.txt", true, false},
                                              {"/shared/a", true, false},
                                              {"/Shared/AB", false, false},
                                              {"/Shared/AB/x.txt", false, false},
                                              {"/Shared", false, false},
                                              {"", false, false}}) {
        EXPECT_EQ(container.isUnderSyncedFolder(test.path, "d1"), test.under) << test.path;
        EXPECT_EQ(container.isSyncedFolder(test.path, "d1"), test.stored) << test.path;
        // Folders belong to one drive id, so "d2" sees none of them.
        EXPECT_FALSE(container.isUnderSyncedFolder(test.path, "d2")) << test.path;
    }
    // The answer is the folder as stored, not in the spelling of the query.
    EXPECT_EQ(container.syncedFolderForPath("/shared/A/b/c", "d1"), std::optional<std::string>("/Shared/A"));
}

}  // namespace
