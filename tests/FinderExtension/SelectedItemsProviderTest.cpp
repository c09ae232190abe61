// Where the selected items lie and which path the menus act on: one table of selections over a drive
// mounted inside the home folder, with a connected folder in the home folder; and the owner bits that
// decide whether a folder may be connected.
#include <gtest/gtest.h>

#include "FinderExtension/Badges/DKFinderSyncMirror.h"
#include "FinderExtension/Menus/DKSelectedItemsProvider.h"
#include "FinderExtension/Menus/Permissions.h"
#include "tests/FinderExtension/FinderTestDrives.h"

namespace {

using Origin = DKSelectedItem::Origin;

const std::string kUsers = "/home";
const std::string kHome = "/home/ann";
const std::string kMount = "/home/ann/Orvane/Work";  // the drive's volume, cloud start path /Shared

struct SelectionCase {
    const char* name;
    std::string path;
    std::string resolved;
    Origin origin;
};

void PrintTo(const SelectionCase& entry, std::ostream* out) { *out << entry.name; }

class SelectedItemsProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mirror->finderSyncServiceDidReceiveMountedDrives(finderTestDrives("d1", "Work", kMount, "/Shared"));
        mirror->finderSyncServiceDidReceiveConnectedFolders(
            {{"driveId", "d1"},
             {"connectedFolders", {{{"localPath", kHome + "/Docs"}, {"cloudPath", "/Shared/Projects/Docs"}}}}});
    }

    std::shared_ptr<DKFinderSyncMirror> mirror = std::make_shared<DKFinderSyncMirror>(std::weak_ptr<DKFinderSyncService>());
    DKSelectedItemsProvider provider{mirror, kUsers + "/"};
};

class SelectedItemsTable : public SelectedItemsProviderTest, public ::testing::WithParamInterface<SelectionCase> {};

const SelectionCase kSelectionCases[] = {
    {"ThreeLevelsInsideAConnectedFolder", kHome + "/Docs/a/b/c.txt", kMount + "/Projects/Docs/a/b/c.txt",
     Origin::connectedFolder},
    {"TheConnectedFolderItself", kHome + "/Docs", kMount + "/Projects/Docs", Origin::connectedFolder},
    {"AFileInTheHomeFolder", kHome + "/notes.txt", kHome + "/notes.txt", Origin::usersFolder},
    {"AFolderWhoseNameOnlyBeginsLikeAConnectedFolder", kHome + "/Docsx/a", kHome + "/Docsx/a", Origin::usersFolder},
    {"AFileOnTheDrivesVolumeInsideTheHomeFolder", kMount + "/Projects/a.txt", kMount + "/Projects/a.txt", Origin::drive},
    {"AFileOutsideTheUsersFolder", "/srv/data/a.txt", "/srv/data/a.txt", Origin::drive},
    {"AFolderBesideTheUsersFolderWithTheSameStart", "/homework/a.txt", "/homework/a.txt", Origin::drive},
    {"ADecomposedNameIsTakenPrecomposed", kHome + "/Docs/e\xCC\x81t\xC3\xA9", kMount + "/Projects/Docs/\xC3\xA9t\xC3\xA9",
     Origin::connectedFolder},
};

}  // namespace

TEST_P(SelectedItemsTable, EachItemGetsItsPathToActOnAndItsOrigin)
{
    const auto& entry = GetParam();
    auto items = provider.selectedItems({{entry.path, false}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].resolvedPath, entry.resolved);
    EXPECT_EQ(static_cast<unsigned>(items[0].origin), static_cast<unsigned>(entry.origin));
    if (entry.origin != Origin::connectedFolder) {
        EXPECT_EQ(items[0].originalPath, items[0].resolvedPath);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SelectedItemsTable, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectedItemsProviderTest, TheListsKeepTheFileManagersOrderAndAnEmptySelectionGivesNone)
{
    EXPECT_TRUE(provider.selectedItems({}).empty());
    std::vector<DKSelectedItemsProvider::SelectedURL> selection{
        {kHome + "/notes.txt", false}, {kHome + "/Docs/x", true}, {kMount + "/y", false}};
    EXPECT_EQ(provider.selectedItemsOriginalURLs(selection),
              (std::vector<std::string>{kHome + "/notes.txt", kHome + "/Docs/x", kMount + "/y"}));
    EXPECT_EQ(provider.selectedItemsResolvedURLs(selection),
              (std::vector<std::string>{kHome + "/notes.txt", kMount + "/Projects/Docs/x", kMount + "/y"}));
    EXPECT_TRUE(provider.selectedItems(selection)[1].isDirectory);
}

TEST(FinderPermissions, OnlyReadWriteAndExecuteForTheOwnerAreFull)
{
    const std::pair<unsigned, bool> cases[] = {{0755, true}, {0700, true}, {040700, true}, {0655, false},
                                               {0600, false}, {0500, false}, {0077, false}};
    for (auto [mode, full] : cases)
        EXPECT_EQ(Permissions(mode).hasFullOwnerPermissions(), full) << std::oct << mode;
}
