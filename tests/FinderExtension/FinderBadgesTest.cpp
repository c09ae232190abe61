// The badge decision over the mirror of what the application reported: statuses, subscriptions,
// uploads, skipped and excluded files, connected folders and appliance-synced folders, for the items a
// file manager shows.
#include <gtest/gtest.h>

#include "FinderExtension/Badges/DKFinderBadge.h"
#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "tests/FinderExtension/FinderTestDrives.h"

namespace {

const std::string kMount = "/home/u/Orvane/Work";

class FinderBadgesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mirror.finderSyncServiceDidReceiveMountedDrives(
            finderTestDrives("d1", "Work", kMount, "/Shared"));
        mirror.finderSyncServiceDidReceiveSubscribedPaths(
            {{"driveId", "d1"}, {"subscribedPaths", {{{"path", "/Shared/A/B/C"}, {"status", 1}}}}});
        mirror.finderSyncServiceDidReceiveSyncPathStatuses(
            {{"driveId", "d1"},
             {"subscribedPaths",
              {{{"path", "/Shared/Docs/x.txt"}, {"status", 3}}, {{"path", "/Shared/Docs/y.txt"}, {"status", 9}},
               {{"path", "/Shared/Docs/s.txt"}, {"status", 6}}, {{"path", "/Shared/Docs/e.txt"}, {"status", 8}},
               {{"path", "/Shared/Docs/p.txt"}, {"status", 2}}, {{"path", "/Shared/Docs/odd.txt"}, {"status", 42}}}}});
        mirror.finderSyncServiceDidReceiveSkippedFiles(
            {{"driveId", "d1"}, {"skippedPaths", {"/Shared/up.bin"}}, {"excludedPaths", {"/Shared/ex.bin"}}});
        mirror.finderSyncServiceDidStartUpload({{{"driveId", "d1"}, {"path", "/Shared/up.bin"}}});
        // A started upload clears the skipped mark; the skipped notification comes again afterwards.
        mirror.finderSyncServiceDidReceiveSkippedFiles(
            {{"driveId", "d1"}, {"skippedPaths", {"/Shared/up.bin"}}, {"excludedPaths", {"/Shared/ex.bin"}}});
        mirror.finderSyncServiceDidStartUpload({{{"driveId", "d1"}, {"path", "/Shared/u.bin"}}});
        mirror.finderSyncServiceDidReceiveConnectedFolders(
            {{"driveId", "d1"}, {"connectedFolders", {{{"localPath", "/home/u/Projects"}, {"cloudPath", "/Shared/Projects"}}}}});
    }
    std::optional<std::string> badge(const std::string& below) const { return mirror.badgeForPath(kMount + below); }

    DKFinderSyncMirror mirror{{}};
};

}  // namespace

TEST(FinderBadgeTable, SyncPathStatusesGiveTheirBadges)
{
    const char* expected[] = {"",              "checkIconBadge", "syncIconBadge",  "",
                              "checkIconBadge", "syncIconBadge",  "errorIconBadge", "errorIconBadge",
                              "",              "partialIconBadge", "syncIconBadge", "syncIconBadge",
                              "checkIconBadge"};
    for (int status = 0; status <= 12; ++status)
        EXPECT_EQ(DKFinderBadge::badgeIdentifierForSyncPathStatus(status), expected[status]) << status;
    EXPECT_EQ(DKFinderBadge::badgeIdentifierForSyncPathStatus(13), "");
    EXPECT_EQ(DKFinderBadge::badgeIdentifierForSyncPathStatus(-1), "");
    for (int status = 0; status <= 12; ++status)
        EXPECT_EQ(DKFinderBadge::isProgressSyncPathStatus(status), status == 2 || status == 3 || status == 5) << status;
}

TEST_F(FinderBadgesTest, EachItemGetsTheBadgeOfItsState)
{
    struct Case {
        std::string below;
        std::string badge;
    } cases[] = {
        {"", ""},  // the drive's start folder never gets the fallback badges
        {"/A", "partialIconBadge"},
        {"/A/B", "partialIconBadge"},
        {"/A/B/C", "checkIconBadge"},
        {"/A/B/C/deep/file.txt", "checkIconBadge"},
        {"/a/b/c", "checkIconBadge"},  // cloud paths compare without regard to case
        {"/Docs/x.txt", ""},           // unsubscribing
        {"/Docs/e.txt", ""},           // excluded
        {"/Docs/y.txt", "partialIconBadge"},
        {"/Docs/s.txt", "errorIconBadge"},
        {"/Docs/p.txt", "syncIconBadge"},
        {"/Docs/odd.txt", ""},
        {"/up.bin", "errorIconBadge"},  // skipped wins over uploading
        {"/ex.bin", "errorIconBadge"},
        {"/u.bin", "uploadIconBadge"},
        {"/U.BIN", "uploadIconBadge"},
        {"/other.txt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(badge(c.below), c.badge) << c.below;

    EXPECT_EQ(mirror.badgeForPath("/home/u/Projects/a/b/c.txt"), "connectedFolderIconBadge");
    EXPECT_EQ(mirror.badgeForPath("/home/u/Projects"), "connectedFolderIconBadge");
    EXPECT_EQ(mirror.badgeForPath("/home/u/ProjectsOld/a.txt"), "");
    EXPECT_EQ(mirror.badgeForPath("/home/u/notes.txt"), "");
}

TEST_F(FinderBadgesTest, HiddenFuseFilesAndWorkFoldersAreNeverTouched)
{
    EXPECT_EQ(badge("/.fuse_hidden000012"), std::nullopt);
    EXPECT_EQ(badge("/A/B/C/.fuse_hidden01"), std::nullopt);
    EXPECT_EQ(badge("/.work/u.bin"), std::nullopt);
    EXPECT_EQ(badge("/A/.work"), std::nullopt);
    EXPECT_EQ(badge("/A/B/C/.workshop"), "checkIconBadge");
}

TEST_F(FinderBadgesTest, FinishedUploadsMoveToTheirSet)
{
    mirror.finderSyncServiceDidFinishUpload({{{"driveId", "d1"}, {"path", "/Shared/u.bin"}},
                                             {{"driveId", "d1"}, {"path", "/Shared/both.bin"}, {"skipped", true}, {"excluded", true}},
                                             {{"driveId", "d1"}, {"path", "/Shared/sk.bin"}, {"skipped", true}}});
    EXPECT_EQ(badge("/u.bin"), "");
    EXPECT_EQ(badge("/both.bin"), "errorIconBadge");
    EXPECT_EQ(badge("/sk.bin"), "errorIconBadge");
    // Removing skipped files clears the skipped mark only: an excluded file stays excluded.
    mirror.finderSyncServiceDidRemoveSkippedFiles({{"driveId", "d1"}, {"paths", {"/Shared/both.bin", "/Shared/sk.bin"}}});
    EXPECT_EQ(badge("/both.bin"), "errorIconBadge");
    EXPECT_EQ(badge("/sk.bin"), "");
}

TEST_F(FinderBadgesTest, UnknownDrivesAndGonePathsChangeNoBadgeButTheirOwn)
{
    int changes = 0;
    mirror.setChangeHandler([&] { ++changes; });
    mirror.finderSyncServiceDidReceiveSubscribedPaths(
        {{"driveId", "nobody"}, {"subscribedPaths", {{{"path", "/Shared/Docs"}, {"status", 1}}}}});
    mirror.finderSyncServiceDidStartUpload({{{"driveId", "nobody"}, {"path", "/Shared/other.txt"}}});
    EXPECT_EQ(badge("/Docs/other.txt"), "");
    EXPECT_EQ(badge("/other.txt"), "");
    EXPECT_EQ(changes, 0);

    mirror.finderSyncServiceDidReceiveSyncPathStatuses(
        {{"driveId", "d1"}, {"gonePaths", {{{"path", "/Shared/Docs/s.txt"}}}}});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(badge("/Docs/s.txt"), "");
    EXPECT_EQ(badge("/Docs/y.txt"), "partialIconBadge");
}

TEST_F(FinderBadgesTest, EachDrivesListRebuildsTheDrivesFromThoseThatDecode)
{
    // The same drive again: its subscriptions and statuses wait for their reloads, its uploads and skipped
    // files stay.
    mirror.finderSyncServiceDidReceiveMountedDrives(finderTestDrives("d1", "Work", kMount, "/Shared"));
    EXPECT_EQ(mirror.dataContainer().driveIDs(), std::vector<std::string>{"d1"});
    EXPECT_EQ(badge("/A/B/C"), "");
    EXPECT_EQ(badge("/Docs/s.txt"), "");
    EXPECT_EQ(badge("/u.bin"), "uploadIconBadge");
    EXPECT_EQ(badge("/up.bin"), "errorIconBadge");

    // A drive a path lies in: the first of the list whose mount point leads it, by whole components.
    auto drives = finderTestDrives("d1", "Work", kMount, "/Shared");
    drives.update(finderTestDrives("d2", "Inner", kMount + "/Inner", "/"));
    mirror.finderSyncServiceDidReceiveMountedDrives(drives);
    auto inner = mirror.driveForPath(kMount + "/Inner/x.txt");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->driveId, "d1");
    EXPECT_EQ(DKFinderSyncMirror::cloudPathFor(*inner, kMount + "/Inner/x.txt"), "/Shared/Inner/x.txt");
    EXPECT_FALSE(mirror.driveForPath(kMount + "work/x.txt"));
    EXPECT_EQ(mirror.driveForID("d2")->mountPoint, kMount + "/Inner");

    // A list the drive model cannot read leaves no drive: nothing of the drive is badged any more.
    mirror.finderSyncServiceDidReceiveMountedDrives({{"d1", {{"driveName", "Work"}, {"mountPoint", kMount}}}});
    EXPECT_TRUE(mirror.dataContainer().driveIDs().empty());
    EXPECT_FALSE(mirror.driveForPath(kMount + "/u.bin"));
    EXPECT_EQ(badge("/u.bin"), "");
    EXPECT_EQ(mirror.badgeForPath("/home/u/Projects/a.txt"), "");  // its connected folders went with it
}

TEST_F(FinderBadgesTest, AMovedPathTakesTheStatusesAtAndUnderItAlong)
{
    int changes = 0;
    mirror.setChangeHandler([&] { ++changes; });
    mirror.finderSyncServiceDidReceivePathMoved({{"driveId", "nobody"}, {"source", "/Shared/Docs"}, {"target", "/Shared/Papers"}});
    EXPECT_EQ(changes, 0);
    mirror.finderSyncServiceDidReceivePathMoved({{"driveId", "d1"}, {"source", "/shared/docs"}, {"target", "/Shared/Papers"}});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(badge("/Papers/s.txt"), "errorIconBadge");
    EXPECT_EQ(badge("/Papers/p.txt"), "syncIconBadge");
    EXPECT_EQ(badge("/Docs/s.txt"), "");
    EXPECT_EQ(badge("/Docs/p.txt"), "");
    // A file moves alone; a sibling whose name it leads stays.
    mirror.finderSyncServiceDidReceiveSyncPathStatuses(
        {{"driveId", "d1"}, {"subscribedPaths", {{{"path", "/Shared/Papers/s.txt.bak"}, {"status", 2}}}}});
    mirror.finderSyncServiceDidReceivePathMoved({{"driveId", "d1"}, {"source", "/Shared/Papers/s.txt"}, {"target", "/Shared/s.txt"}});
    EXPECT_EQ(badge("/s.txt"), "errorIconBadge");
    EXPECT_EQ(badge("/Papers/s.txt.bak"), "syncIconBadge");
    // The subscriptions stay where they are.
    mirror.finderSyncServiceDidReceivePathMoved({{"driveId", "d1"}, {"source", "/Shared/A"}, {"target", "/Shared/Z"}});
    EXPECT_EQ(badge("/A/B/C"), "checkIconBadge");
}

TEST_F(FinderBadgesTest, ApplianceSyncedFoldersBadgeTheirItemsBelowEveryOfflineAndUploadState)
{
    struct Case {
        std::string below;
        std::string badge;
    };
    auto check = [&](const char* stage, std::initializer_list<Case> cases) {
        SCOPED_TRACE(stage);
        for (const auto& c : cases)
            EXPECT_EQ(badge(c.below), c.badge) << c.below;
    };
    int changes = 0;
    mirror.setChangeHandler([&] { ++changes; });

    // The drive's whole start folder comes from the appliance.
    mirror.finderSyncServiceDidReceiveVortiqSyncedFolders({{"driveId", "d1"}, {"folders", {"/Shared"}}});
    EXPECT_EQ(changes, 1);
    check("start folder synced", {
        {"", ""},                             // the start folder itself never
        {"/other.txt", "vortiqSyncedIconBadge"},
        {"/A", "vortiqSyncedIconBadge"},      // before the partly-synced fallback
        {"/A/B/C", "checkIconBadge"},         // a sync status comes first
        {"/Docs/y.txt", "partialIconBadge"},
        {"/Docs/x.txt", ""},                  // so does one that shows no badge
        {"/Docs/s.txt", "errorIconBadge"},
        {"/up.bin", "errorIconBadge"},        // skipped
        {"/ex.bin", "errorIconBadge"},        // excluded
        {"/u.bin", "uploadIconBadge"},
    });
    EXPECT_TRUE(mirror.isUnderSyncedFolder(kMount + "/other.txt"));
    EXPECT_FALSE(mirror.isUnderSyncedFolder(kMount));
    EXPECT_FALSE(mirror.isUnderSyncedFolder("/home/u/Projects/x.txt"));

    mirror.finderSyncServiceDidUpdateVortiqSyncedFolders(
        {{"driveId", "d1"}, {"added", {"/Shared/Team", "/shared/ARCHIVE/2024/"}}, {"removed", {"/Shared"}}});
    mirror.finderSyncServiceDidUpdateVortiqSyncedFolders({{"driveId", "d2"}, {"added", {"/Shared/Docs"}}});
    check("narrower folders", {
        {"/other.txt", ""},
        {"/A", "partialIconBadge"},
        {"/Team", "vortiqSyncedIconBadge"},
        {"/team/Notes.txt", "vortiqSyncedIconBadge"},  // without regard to case
        {"/Teamwork", ""},                             // a longer name is another folder
        {"/Teamwork/Team/x.txt", ""},
        {"/Tea", ""},
        {"/Archive", ""},                              // above a synced folder: not
        {"/Archive/2024", "vortiqSyncedIconBadge"},
        {"/Archive/2024/q1/report.pdf", "vortiqSyncedIconBadge"},
        {"/Archive/20245", ""},
        {"/Docs/other.txt", ""},                       // another drive's folder
    });

    // A finished upload in a synced folder goes back to the folder's badge.
    mirror.finderSyncServiceDidStartUpload({{{"driveId", "d1"}, {"path", "/Shared/Team/new.bin"}}});
    EXPECT_EQ(badge("/Team/new.bin"), "uploadIconBadge");
    mirror.finderSyncServiceDidFinishUpload({{{"driveId", "d1"}, {"path", "/Shared/Team/new.bin"}}});
    EXPECT_EQ(badge("/Team/new.bin"), "vortiqSyncedIconBadge");

    // A load replaces the drive's folders; a new drives dictionary keeps them until that load.
    mirror.finderSyncServiceDidReceiveVortiqSyncedFolders({{"driveId", "d1"}, {"folders", {"/Shared/Archive"}}});
    mirror.finderSyncServiceDidReceiveMountedDrives(
        finderTestDrives("d1", "Work", kMount, "/Shared"));
    check("reloaded", {
        {"/Team/new.bin", ""},
        {"/Archive", "vortiqSyncedIconBadge"},
        {"/Archive/2024/q1/report.pdf", "vortiqSyncedIconBadge"},
    });
    mirror.finderSyncServiceDidReceiveVortiqSyncedFolders({{"driveId", "d1"}});
    EXPECT_EQ(badge("/Archive"), "");

    // A folder added above held ones covers them: removing it afterwards leaves none of them synced, as
    // the application, which dropped them, no longer holds them either.
    mirror.finderSyncServiceDidReceiveVortiqSyncedFolders({{"driveId", "d1"}, {"folders", {"/Shared/Team/Q1", "/Shared/Teamwork"}}});
    mirror.finderSyncServiceDidUpdateVortiqSyncedFolders({{"driveId", "d1"}, {"added", {"/shared/team"}}});
    mirror.finderSyncServiceDidUpdateVortiqSyncedFolders({{"driveId", "d1"}, {"removed", {"/Shared/Team"}}});
    check("covered folders", {
        {"/Team/Q1/a.txt", ""},
        {"/Teamwork/a.txt", "vortiqSyncedIconBadge"},
    });
}

TEST_F(FinderBadgesTest, LabelsComeFromTheLanguagePackElseEnglish)
{
    EXPECT_EQ(mirror.labelForBadge("uploadIconBadge"), "Status upload");
    EXPECT_EQ(mirror.labelForBadge("errorIconBadge"), "Skipped");
    EXPECT_EQ(mirror.labelForBadge("vortiqSyncedIconBadge"), "Stored in Vortiq");
    EXPECT_EQ(mirror.labelForBadge(""), "");
    mirror.finderSyncServiceDidReceiveLanguagePack({{"statusError", "Übersprungen"}, {"statusVortiqSync", "In Vortiq gespeichert"}});
    EXPECT_EQ(mirror.labelForBadge("errorIconBadge"), "Übersprungen");
    EXPECT_EQ(mirror.labelForBadge("vortiqSyncedIconBadge"), "In Vortiq gespeichert");
    EXPECT_EQ(mirror.labelForBadge("checkIconBadge"), "Synced for offline access");
}
