// Pending and done deletions hide a path and everything below it; a later date shows the item again.
#include <gtest/gtest.h>

#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"

TEST(DKHierarchyPathDeleteContainer, HidesDeletedPathsAndTheirDescendants)
{
    DKHierarchyPathDeleteContainer container;
    EXPECT_FALSE(container.isPathMarkedDeleted("/"));
    container.scheduleDeleteAtPath("/Docs", 100.0);
    EXPECT_TRUE(container.isPathMarkedDeleted("/Docs/a/b.txt"));
    EXPECT_FALSE(container.isPathMarkedDeleted("/"));
    EXPECT_FALSE(container.isPathMarkedDeleted("/docs/a"));  // exact text: case counts
    EXPECT_FALSE(container.isPathMarkedDeleted("relative/path"));

    // A listed item dated after the deletion was made again: shown, entry dropped.
    EXPECT_TRUE(container.isPathMarkedDeleted("/Docs", 90.0));
    EXPECT_FALSE(container.isPathMarkedDeleted("/Docs", 150.0));
    EXPECT_FALSE(container.isPathMarkedDeleted("/Docs/a"));

    container.markDeletedAtPath("/File.txt", 10.0);
    EXPECT_TRUE(container.isPathMarkedDeleted("/File.txt", std::nullopt));
    container.invalidateDeletedPaths();
    EXPECT_FALSE(container.isPathMarkedDeleted("/File.txt"));
    container.scheduleDeleteAtPath("/x", std::nullopt);  // no date: no entry
    EXPECT_FALSE(container.isPathMarkedDeleted("/x"));
}

// Of the hidden paths, those waiting (scheduled, hidden under a temporary name, and everything below
// them) are still the cloud's; a path deleted in the cloud is not.
TEST(DKHierarchyPathDeleteContainer, TellsTheWaitingPathsFromTheDeletedOnes)
{
    DKHierarchyPathDeleteContainer container;
    EXPECT_FALSE(container.isPathScheduledForDelete("/Docs/a.txt"));
    container.scheduleDeleteAtPath("/Docs/Old", 100.0);
    container.hideUnderTemporaryName("/Docs/report.bin", 100.0, "/Docs/report.bin.tmp");
    container.markDeletedAtPath("/Docs/gone.txt", 100.0);
    EXPECT_TRUE(container.isPathScheduledForDelete("/Docs/Old"));
    EXPECT_TRUE(container.isPathScheduledForDelete("/Docs/Old/in/deep.txt"));
    EXPECT_TRUE(container.isPathScheduledForDelete("/Docs/report.bin"));
    EXPECT_FALSE(container.isPathScheduledForDelete("/Docs/gone.txt"));
    EXPECT_TRUE(container.isPathMarkedDeleted("/Docs/gone.txt"));
    EXPECT_FALSE(container.isPathScheduledForDelete("/Docs"));
    EXPECT_FALSE(container.isPathScheduledForDelete("/docs/old"));  // exact text: case counts
    // Deleted in the cloud: it leaves the waiting ones.
    container.markDeletedAtPath("/Docs/Old", 100.0);
    EXPECT_FALSE(container.isPathScheduledForDelete("/Docs/Old/in/deep.txt"));
    container.unmarkPathDeleted("/Docs/report.bin");
    EXPECT_FALSE(container.isPathScheduledForDelete("/Docs/report.bin"));
}
