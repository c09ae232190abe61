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
