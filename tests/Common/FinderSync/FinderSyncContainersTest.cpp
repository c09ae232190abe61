// The Finder extension's badge and data containers: badge entries by path without regard to case, the
// reset of a folder's direct children only, drives rebuilt from their JSON form (undecodable ones
// skipped), the drive of a path by whole leading components, exact drive ids; and a drive container's
// conversions between the mounted volume and the cloud.
#include <gtest/gtest.h>

#include <algorithm>

#include "Common/FinderSync/DKFinderSyncBadgeContainer.h"
#include "Common/FinderSync/DKFinderSyncDataContainer.h"

namespace {

nlohmann::json driveJSON(const std::string& id, const std::string& mountPoint, bool mounted, const std::string& start = "/")
{
    auto drive = Drive::make("D " + id, id, mountPoint, "", "ann", "acme.orvane.test", "acme.orvane.test", "dev", start, 7);
    drive->mountStatus = mounted;
    return drive->encode().value_or(nlohmann::json());
}

}  // namespace

TEST(FinderSyncBadgeContainer, PathsOfAnyCaseAreOneEntryAndAResetForgetsOnlyDirectChildren)
{
    DKFinderSyncBadgeContainer badges;
    badges.addURL(std::nullopt, "/Volumes/D/x");
    badges.addURL("file:///Volumes/D/x", std::nullopt);
    EXPECT_TRUE(badges.badgedURLs().empty());

    badges.addURL("file:///Volumes/D/A/x", "/Volumes/D/A/x");
    badges.addURL("file:///volumes/d/a/X", "/volumes/d/a/X");  // the same entry, replaced
    EXPECT_EQ(badges.urlForPath("/VOLUMES/D/A/X"), "file:///volumes/d/a/X");
    EXPECT_EQ(badges.badgedURLs().size(), 1u);

    for (const auto* path : {"/Volumes/D/A/x", "/volumes/d/a/y", "/Volumes/D/A", "/Volumes/D/A/x/z"})
        badges.addURL(std::string("file://") + path, path);
    badges.resetUrlAtPath("/Volumes/D/A");
    EXPECT_FALSE(badges.urlForPath("/Volumes/D/A/x"));
    EXPECT_FALSE(badges.urlForPath("/volumes/d/a/y"));
    EXPECT_TRUE(badges.urlForPath("/Volumes/D/A"));
    EXPECT_TRUE(badges.urlForPath("/Volumes/D/A/x/z"));
    badges.resetUrlAtPath(std::nullopt);
    badges.removeURLAtPath("/volumes/D/a");
    EXPECT_EQ(badges.badgedURLs(), std::vector<std::string>{"file:///Volumes/D/A/x/z"});
}

TEST(FinderSyncDataContainer, DrivesFromTheirJSONFormAndTheDriveOfAPath)
{
    DKFinderSyncDataContainer data;
    data.updateDrivesForDictionary({{"a", "not a drive"}, {"b", {{"driveName", 3}}}});
    EXPECT_TRUE(data.containers().empty());
    EXPECT_TRUE(data.driveIDs().empty());
    EXPECT_FALSE(data.isAnyDriveMounted());

    data.updateDrivesForDictionary({{"1", driveJSON("ONE", "/Volumes/Drive", false)},
                                    {"2", driveJSON("TWO", "/Volumes/Drive/Inner", true)},
                                    {"3", driveJSON("THREE", "", false)},
                                    {"4", "broken"}});
    EXPECT_EQ(data.driveIDs(), (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    EXPECT_TRUE(data.isAnyDriveMounted());
    EXPECT_EQ(data.driveMountURLs(), (std::set<std::string>{"file:///Volumes/Drive/", "file:///Volumes/Drive/Inner/"}));
    struct Case {
        const char* path;
        const char* driveId;  // none: no drive
    } cases[] = {{"/Volumes/Drive", "ONE"},        {"/volumes/drive/a", "ONE"}, {"/Volumes/Drive2", nullptr},
                 {"/Volumes/Drive/Inner/x", "ONE"}, {"/Volumes", nullptr},       {"/Other/Drive", nullptr}};
    for (const auto& c : cases) {
        auto container = data.driveContainerForPath(c.path);
        if (!c.driveId)
            EXPECT_FALSE(container) << c.path;
        else
            EXPECT_EQ(container ? container->drive()->driveID() : std::string(), c.driveId) << c.path;
    }
    ASSERT_TRUE(data.driveContainerForID("TWO"));
    EXPECT_FALSE(data.driveContainerForID("two"));
    EXPECT_NE(data.description().find("driveID: TWO, mountPath: /Volumes/Drive/Inner"), std::string::npos);
}

TEST(SyncDriveContainer, VolumePathsAndCloudPathsConvertThroughTheStartFolder)
{
    auto team = Drive::make("Team", "T", "/Volumes/Team", "", "ann", "acme", "acme", "dev", "/Shared/Team", 7);
    DKSyncDriveContainer container(team);
    EXPECT_EQ(container.pathWithoutMountPoint("/Volumes/Team/a/b"), "/Shared/Team/a/b");
    EXPECT_EQ(container.pathWithMountPoint("/Shared/Team/a/b"), "/Volumes/Team/a/b");
    EXPECT_EQ(container.pathWithoutMountPoint("/Volumes/Team"), "/Shared/Team");
    // The mount point and start folder lead by whole components without regard to case, as the drive of a
    // path is found.
    EXPECT_EQ(container.pathWithoutMountPoint("/volumes/TEAM/a"), "/Shared/Team/a");
    EXPECT_EQ(container.pathWithMountPoint("/shared/team"), "/Volumes/Team");
    EXPECT_EQ(container.pathWithoutMountPoint("/Volumes/Team/"), "/Shared/Team");
    // A folder's trailing slash below the mount point stays, as the file manager gives it; doubled ones go.
    EXPECT_EQ(container.pathWithoutMountPoint("/Volumes/Team/a/"), "/Shared/Team/a/");
    EXPECT_EQ(container.pathWithoutMountPoint("/Volumes//Team//a"), "/Shared/Team/a");
    EXPECT_EQ(container.pathWithMountPoint("/Shared/Team/"), "/Volumes/Team");
    auto root = Drive::make("Root", "R", "/Volumes/Root", "", "ann", "acme", "acme", "dev", "/", 7);
    DKSyncDriveContainer rootContainer(root);
    EXPECT_EQ(rootContainer.pathWithoutMountPoint("/Volumes/Root/x"), "/x");
    EXPECT_EQ(rootContainer.pathWithMountPoint("/x"), "/Volumes/Root/x");
    EXPECT_EQ(rootContainer.pathWithoutMountPoint("/Volumes/Root/"), "/");
    EXPECT_EQ(rootContainer.pathWithoutMountPoint("/Volumes/Root/x/"), "/x/");
    // Both forms come out precomposed.
    EXPECT_EQ(rootContainer.pathWithoutMountPoint("/Volumes/Root/Cafe\xCC\x81"), "/Caf\xC3\xA9");
}

TEST(SubscribedPathsContainer, TheSubscriptionRootIsTheDeepestEntryWhateverTheLetterCaseOfItsText)
{
    DKSyncDriveContainer container(Drive::make("Team", "T", "/Volumes/Team", "", "ann", "acme", "acme", "dev", "/Shared", 7));
    container.setSubscribedPaths({SubscribedPath::subscribedPathWithPath("/shared/a", SubscribedPathStatus::synced),
                                  SubscribedPath::subscribedPathWithPath("/Shared/A/B", SubscribedPathStatus::excluded)});
    auto root = container.subscriptionRootForPath("/Shared/A/B/x");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->path(), "/Shared/A/B");
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A/B/x"), SubscribedPathStatus::none);
    EXPECT_EQ(container.calculatedStatusForPath("/Shared/A/c"), SubscribedPathStatus::itemSyncing);
}
