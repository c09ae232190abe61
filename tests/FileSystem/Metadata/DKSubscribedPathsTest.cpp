// Offline folders and exclusions: the questions the file systems ask, by components and without regard
// to letter case.
#include <gtest/gtest.h>

#include "FileSystem/Metadata/DKSubscribedPaths.h"

// Starts with no lists, where the contents of "/" are no value at all, then puts every question to
// the same two offline folders and one exclusion.
TEST(DKSubscribedPaths, AnswersByComponentsWithoutRegardToCase)
{
    DKSubscribedPaths paths;
    EXPECT_FALSE(paths.isSubscribedPath("/Docs"));
    EXPECT_FALSE(paths.subscribedContentsOfDirectoryAtPath("/"));
    EXPECT_TRUE(paths.updateSubscribedPaths({"/Work/Offline", "/Photos"}, {"/Work/Offline/Big"}));
    EXPECT_FALSE(paths.updateSubscribedPaths({"/Work/Offline", "/Photos"}, {"/Work/Offline/Big"}));

    EXPECT_TRUE(paths.isSubscribedPath("/work/offline/a.txt"));
    // An exclusion wins over the offline folder that contains it.
    EXPECT_FALSE(paths.isSubscribedPath("/Work/Offline/Big/file"));
    EXPECT_FALSE(paths.isSubscribedPath("/Work/OfflineX"));
    // A trailing slash makes no difference.
    EXPECT_TRUE(paths.isSubscribedRootPath("/photos/"));
    EXPECT_TRUE(paths.isExcludedPath("/WORK/offline/big"));
    EXPECT_TRUE(paths.isPathToSubscribedPath("/Work"));
    EXPECT_TRUE(paths.isPathToSubscribedPath("/"));
    EXPECT_FALSE(paths.isPathToSubscribedPath("/Music"));
    EXPECT_EQ(paths.subscribedPathForPath("/Photos/2020"), "/Photos");
    // Gives only the next component of each offline path, in list order: "/Work/Offline" yields
    // "Work" here and "Offline" under "/Work".
    EXPECT_EQ(*paths.subscribedContentsOfDirectoryAtPath("/"), (DKSubscribedPaths::Paths{"Work", "Photos"}));
    EXPECT_EQ(*paths.subscribedContentsOfDirectoryAtPath("/Work"), (DKSubscribedPaths::Paths{"Offline"}));
    // An offline root has no offline path below it: the list is present but empty, unlike the
    // missing value before the first update.
    EXPECT_TRUE(paths.subscribedContentsOfDirectoryAtPath("/Photos")->empty());
    EXPECT_TRUE(paths.hasExcludedChild("/Work"));
    EXPECT_EQ(paths.excludedPathsUnderPath("/work/offline"), (DKSubscribedPaths::Paths{"/Work/Offline/Big"}));
}
