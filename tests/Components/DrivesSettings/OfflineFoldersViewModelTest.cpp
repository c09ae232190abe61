// The offline-folders page's model and row models: removal only while the folder's drive is online (the
// go-online alert otherwise, and once for the selected folders of drives that are not), grouped by drive;
// the selection across list changes; the size and state cells.
#include <gtest/gtest.h>

#include "Components/DrivesSettings/FolderCellModel.h"
#include "Components/DrivesSettings/ManageOfflineFoldersViewModel.h"
#include "Components/DrivesSettings/SizeCellContents.h"
#include "tests/Components/DrivesSettings/DrivesSettingsFakes.h"

using namespace drivessettings_test;

namespace {

OfflineFoldersEntry entry(const std::shared_ptr<Drive>& drive, const std::string& path, OfflineFolderState state,
                          std::int64_t size = 1500000)
{
    return OfflineFoldersEntry(drive, SubscribedPath(path), size, state);
}

class ManageOfflineFoldersViewModelTest : public testing::Test {
protected:
    std::shared_ptr<RecordingOfflineManager> manager = std::make_shared<RecordingOfflineManager>();
    std::shared_ptr<RecordingFolderOpener> opener = std::make_shared<RecordingFolderOpener>();
    std::shared_ptr<RecordingAlertCenter> alerts = std::make_shared<RecordingAlertCenter>();
    std::shared_ptr<SettableConnectionMonitor> monitor = std::make_shared<SettableConnectionMonitor>();
    int revealed = 0;
    ManageOfflineFoldersViewModel model{{manager, opener, alerts, monitor, false, [this] { ++revealed; }}};
    std::shared_ptr<Drive> work = makeDrive("Work", true);
    std::shared_ptr<Drive> team = makeDrive("Team", true);
    const Alert goOnline{"Go online to sync and unsync folders for offline access.", Alert::Kind::error, Alert::kDefaultTimeout};
};

}  // namespace

TEST_F(ManageOfflineFoldersViewModelTest, RemovesOneFolderOnlyWhileItsDriveIsOnline)
{
    model.removeFolder(entry(work, "/Docs", OfflineFolderState::synced));
    EXPECT_EQ(manager->calls, std::vector<std::string>{"unsubscribe Work: /Docs"});
    monitor->offlineDrives = {team->driveID()};
    model.removeFolder(entry(team, "/Plans", OfflineFolderState::synced));
    EXPECT_EQ(manager->calls.size(), 1u);
    EXPECT_EQ(alerts->shown, std::vector<Alert>{goOnline});
}

TEST_F(ManageOfflineFoldersViewModelTest, RemovesTheSelectedFoldersByDriveAndTellsOnceAboutOfflineDrives)
{
    for (const auto& selected : {entry(work, "/B", OfflineFolderState::synced), entry(work, "/A", OfflineFolderState::syncInProgress),
                                 entry(team, "/C", OfflineFolderState::synced)})
        model.toggleSelection(selected);
    auto third = makeDrive("Third", true);
    model.toggleSelection(entry(third, "/D", OfflineFolderState::synced));
    monitor->offlineDrives = {team->driveID(), third->driveID()};
    model.removeSelectedFolders();
    EXPECT_EQ(manager->calls, std::vector<std::string>{"unsubscribe Work: /A /B"});
    EXPECT_EQ(alerts->shown, std::vector<Alert>{goOnline});

    monitor->online = false;  // no Internet at all: nothing is asked
    model.removeSelectedFolders();
    EXPECT_EQ(manager->calls.size(), 1u);
    EXPECT_EQ(alerts->shown.size(), 2u);
}

TEST_F(ManageOfflineFoldersViewModelTest, SelectionFollowsTheListAndTheHeaderBox)
{
    auto a = entry(work, "/A", OfflineFolderState::syncInProgress);
    auto b = entry(work, "/B", OfflineFolderState::synced);
    auto c = entry(team, "/C", OfflineFolderState::synced);
    std::vector<OfflineFoldersEntry> listed{a, b, c};
    model.toggleSelection(a);
    EXPECT_FALSE(model.allSelected(listed));
    model.selectAll(listed);
    EXPECT_TRUE(model.allSelected(listed));
    // One more folder listed: the header box is off again.
    listed.push_back(entry(team, "/D", OfflineFolderState::synced));
    EXPECT_FALSE(model.allSelected(listed));
    // A folder that left the list leaves the selection; one whose state changed stays.
    model.keepOnly({entry(work, "/A", OfflineFolderState::synced), b});
    EXPECT_EQ(model.selected().size(), 2u);
    EXPECT_TRUE(model.isSelected(a));
    EXPECT_FALSE(model.isSelected(c));
    model.clearSelection();
    EXPECT_FALSE(model.allSelected({}));
}

TEST_F(ManageOfflineFoldersViewModelTest, ShowInFinderRevealsTheFolderAndTellsTheFlow)
{
    model.showInFinder(entry(work, "/Docs/Q1", OfflineFolderState::synced));
    EXPECT_EQ(opener->calls, std::vector<std::string>{"reveal Work:/Docs/Q1"});
    EXPECT_EQ(revealed, 1);
}

TEST(OfflineFolderCells, SizeStatusPictureAndTooltipByState)
{
    auto drive = makeDrive("Work", true);
    drive->cloudStartPath = "/Projects";
    struct Case {
        OfflineFolderState state;
        std::string sizeText;
        int mimeKind;
        std::optional<std::string> tooltip;
    };
    const std::string formatted = SizeCellContents::size(1500000).text();
    EXPECT_EQ(formatted, "1.50 MB");
    for (const auto& c : {Case{OfflineFolderState::syncInProgress, "Calculating...", 25, std::nullopt},
                          Case{OfflineFolderState::unsubscribing, "Removing...", 22, std::nullopt},
                          Case{OfflineFolderState::synced, formatted, 23, "Synced for offline access"},
                          Case{OfflineFolderState::partiallySynced, formatted, 24, "Partially synced for offline access"}}) {
        auto row = entry(drive, "/Projects/2026/Plans", c.state);
        EXPECT_EQ(SizeCellContents::ofOfflineFolder(row).text(), c.sizeText);
        auto cell = FolderCellModel::ofOfflineFolder(row);
        EXPECT_EQ(cell.name, "Plans");
        EXPECT_EQ(cell.path, "/2026");  // relative to the drive's start folder
        EXPECT_EQ(cell.mimeTypeKind, c.mimeKind);
        EXPECT_EQ(cell.thumbnailTooltip, c.tooltip);
    }
    // A size of zero is a size, an empty status stays empty.
    EXPECT_NE(SizeCellContents::size(0).text(), "");
    EXPECT_EQ(SizeCellContents::status("").text(), "");
    // A folder outside the start folder keeps its whole path.
    auto outside = FolderCellModel::ofOfflineFolder(entry(drive, "/Other/Docs", OfflineFolderState::synced));
    EXPECT_EQ(outside.path, "/Other");
    // A folder whose name only begins with the start folder's is outside it too.
    auto sibling = FolderCellModel::ofOfflineFolder(entry(drive, "/ProjectsB/Docs", OfflineFolderState::synced));
    EXPECT_EQ(sibling.path, "/ProjectsB");
}
