// The drives page's model over recording collaborators: the confirmation each operation asks first, the
// order of unmount, migration, advanced window and removal, the forced eject and what stops an operation
// (a cancelled or failed forced eject, a failed migration), the progress shown meanwhile, and the flow
// kept in step with list changes.
#include <gtest/gtest.h>

#include "Components/DrivesSettings/DriveRowMenu.h"
#include "Components/DrivesSettings/DriveStatusCellModel.h"
#include "Components/DrivesSettings/DrivesViewModel.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/Components/DrivesSettings/DrivesSettingsFakes.h"

using namespace drivessettings_test;
using namespace std::chrono_literals;
using Progress = DrivesViewModel::OperationProgress;

namespace {

// Each test acts on a model built over recording fakes and then plays the outside world by hand:
// confirmLast() accepts the latest dialog, answer() completes the pending connector call, press()
// picks an alert button and drain() runs what waits on the main queue. That is how a test can look
// at the state between two steps of one operation.
class DrivesViewModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Flow and migrator write into one journal, so the order of a migration and a window
        // closing can be compared across the two fakes.
        flow->journal = &journal;
        migrator->journal = &journal;
        // The model gets the fakes the members point to at this moment. A test that replaces a
        // fake must call SetUp() again, or the model goes on using the old one.
        model = DrivesViewModel::create({connector, remover, unsynced, migrator, opener, monitor, dialogs, alerts, systemAlerts, false, nullptr},
                                        flow);
        model->setOnStatusChanged([this](const Drive& drive) {
            // Reads the progress back from the model inside the callback, so `statuses` holds what
            // a listener sees at each notification, with "none" for an empty progress.
            auto progress = model->progress(drive.driveID());
            statuses.push_back(!progress ? "none" : progress == Progress::connecting ? "connecting" : "disconnecting");
        });
    }
    void drain() { MainQueue::drain(); }

    // Declared before the fakes that keep its address: members are destroyed in reverse order, so
    // the journal goes after the fixture has let go of them.
    std::vector<std::string> journal;
    std::shared_ptr<RecordingConnector> connector = std::make_shared<RecordingConnector>();
    std::shared_ptr<RecordingRemover> remover = std::make_shared<RecordingRemover>();
    std::shared_ptr<FixedUnsyncedCount> unsynced = std::make_shared<FixedUnsyncedCount>();
    std::shared_ptr<RecordingMigrator> migrator = std::make_shared<RecordingMigrator>();
    std::shared_ptr<RecordingFolderOpener> opener = std::make_shared<RecordingFolderOpener>();
    std::shared_ptr<SettableConnectionMonitor> monitor = std::make_shared<SettableConnectionMonitor>();
    std::shared_ptr<RecordingDialogCenter> dialogs = std::make_shared<RecordingDialogCenter>();
    std::shared_ptr<RecordingAlertCenter> alerts = std::make_shared<RecordingAlertCenter>();
    std::shared_ptr<RecordingAlertDisplay> systemAlerts = std::make_shared<RecordingAlertDisplay>();
    std::shared_ptr<RecordingFlow> flow = std::make_shared<RecordingFlow>();
    std::shared_ptr<DrivesViewModel> model;
    std::vector<std::string> statuses;
};

}  // namespace

TEST_F(DrivesViewModelTest, ConfirmationTextsByOperationMountAndUnsyncedFiles)
{
    struct Case {
        DriveOperation operation;
        bool mounted;
        std::int64_t unsynced;
        // Empty when the operation starts without asking.
        std::optional<std::pair<std::string, std::string>> texts;
    };
    // Pending files change the removal text just for a mounted drive: with 2 of them the text
    // counts them, while the unmounted row with 5 gets the general one. Disconnecting asks with 3
    // pending files and not with 0. Configuring a mounted drive asks too, but its text leaves the
    // 4 files out.
    const Case cases[] = {
        {DriveOperation::remove, true, 0, {{"Remove Drive", "You will no longer be able to access 'Team' once you remove this drive."}}},
        {DriveOperation::remove, true, 2,
         {{"Remove Drive", "You have 2 files pending upload that will be moved to desktop if you remove 'Team'."}}},
        {DriveOperation::remove, false, 5, {{"Remove Drive", "You won't be able to access your files once your drive is removed."}}},
        {DriveOperation::disconnect, true, 3,
         {{"Files still pending", "If you disconnect, 3 files will resume syncing when you reconnect 'Team'."}}},
        {DriveOperation::disconnect, true, 0, std::nullopt},
        {DriveOperation::configure, true, 4, {{"Configure Drive", "Your drive will be disconnected while it's being configured."}}},
        {DriveOperation::configure, false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // One model serves all rows, so the count must be read anew on each call and not kept from
        // the model's creation.
        unsynced->count = c.unsynced;
        EXPECT_EQ(model->confirmationTexts(*makeDrive("Team", c.mounted), c.operation), c.texts)
            << static_cast<int>(c.operation) << " mounted " << c.mounted << " unsynced " << c.unsynced;
    }
}

TEST_F(DrivesViewModelTest, DisconnectWithoutPendingFilesAsksNothingAndShowsProgressUntilTheNextTurn)
{
    auto drive = makeDrive("Work", true);
    model->disconnect(drive);
    // No pending files, no question: the unmount is requested within disconnect() itself, and the
    // progress is already set when it returns.
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(connector->calls, std::vector<std::string>{"disconnect Work"});  // neither forced nor reconnecting
    EXPECT_EQ(model->progress(drive->driveID()), Progress::disconnecting);
    // The answer runs the model's completion, which leaves clearing the progress to the main
    // queue. Hence the same value before drain() and an empty one after it.
    connector->answer(true);
    EXPECT_EQ(model->progress(drive->driveID()), Progress::disconnecting);  // cleared on the next turn only
    drain();
    EXPECT_FALSE(model->progress(drive->driveID()));
    // Two notifications in all: one as the unmount starts and one as the progress is cleared. The
    // answer alone adds none.
    EXPECT_EQ(statuses, (std::vector<std::string>{"disconnecting", "none"}));
}

TEST_F(DrivesViewModelTest, DisconnectWithPendingFilesAsksFirstAndCancellingDoesNothing)
{
    unsynced->count = 3;
    auto drive = makeDrive("Work", true);
    model->disconnect(drive);
    // ASSERT, not EXPECT, because the next lines index shown[0].
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].confirmation.title, "Files still pending");
    EXPECT_EQ(dialogs->shown[0].confirmation.confirmTitle, "Continue");
    EXPECT_EQ(dialogs->shown[0].confirmation.cancelTitle, "Cancel");
    // The connector stays untouched while the question is open; its call appears with the
    // confirmation.
    EXPECT_TRUE(connector->calls.empty());
    dialogs->confirmLast();
    EXPECT_EQ(connector->calls, std::vector<std::string>{"disconnect Work"});
}

TEST_F(DrivesViewModelTest, RemovingAMountedDriveUnmountsMigratesClosesItsWindowThenRemoves)
{
    unsynced->count = 2;
    auto drive = makeDrive("Team", true);
    // Gives the drive an open advanced window, so the removal has one to close.
    flow->advancedWindows = {drive->driveUUID};
    model->remove(drive);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].confirmation.confirmTitle, "Remove");
    dialogs->confirmLast();
    EXPECT_EQ(connector->calls, std::vector<std::string>{"disconnect Team"});
    EXPECT_TRUE(migrator->calls.empty());  // nothing before the drive is unmounted
    connector->answer(true);
    drain();
    // Pending files are moved first and the window goes after that. The removal itself is read
    // from the remover's own list, as the remover has no journal.
    EXPECT_EQ(journal, (std::vector<std::string>{"migrate", "closeAdvanced"}));
    EXPECT_EQ(remover->calls, std::vector<std::string>{"remove Team"});
}

TEST_F(DrivesViewModelTest, RemovingAnUnmountedDriveMigratesAndRemovesAtOnce)
{
    // Pending files are set on purpose: the message checked below must not count them, since the
    // drive is unmounted.
    unsynced->count = 7;
    auto drive = makeDrive("Old", false);
    model->remove(drive);
    // at(0) throws when no dialog was shown, which fails the test instead of reading past the end.
    EXPECT_EQ(dialogs->shown.at(0).confirmation.message, "You won't be able to access your files once your drive is removed.");
    dialogs->confirmLast();
    // No answer() or drain() comes before these checks: with nothing to unmount, migration and
    // removal are done by the time confirmLast() returns.
    EXPECT_TRUE(connector->calls.empty());
    EXPECT_EQ(migrator->calls, std::vector<std::string>{"migrate Old"});
    EXPECT_EQ(remover->calls, std::vector<std::string>{"remove Old"});
}

TEST_F(DrivesViewModelTest, AFailedMigrationKeepsTheDrive)
{
    // With a failure set, the migrator reports this error instead of success. Going on would
    // remove a drive whose files were not moved.
    migrator->failure = nlohmann::json{{"reason", "Desktop is read-only"}};
    auto drive = makeDrive("Team", false);
    model->remove(drive);
    dialogs->confirmLast();
    EXPECT_EQ(migrator->calls.size(), 1u);
    EXPECT_TRUE(remover->calls.empty());
    // The flow is not called either: a migration that failed leaves the drive's windows alone.
    EXPECT_TRUE(flow->calls.empty());
}

TEST_F(DrivesViewModelTest, RemovingWithSyncDisabledShowsOnlyTheWarning)
{
    monitor->syncEnabled = false;
    // A mounted drive would normally bring up the dialog and then the unmount, so both staying
    // empty shows that the sync check comes before either.
    model->remove(makeDrive("Team", true));
    EXPECT_EQ(alerts->shown, (std::vector<Alert>{{"Enable sync to remove a drive", Alert::Kind::warning, Alert::kDefaultTimeout}}));
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_TRUE(connector->calls.empty());
}

// Plays the whole removal once per row: confirm, plain unmount answered with failure, system
// alert, button, and for the forced eject a second answer.
TEST_F(DrivesViewModelTest, ABusyDriveOffersTheForcedEjectWhoseOutcomeDecidesTheRemoval)
{
    struct Case {
        const char* name;
        int button;            // 0 "Force Eject...", 1 "Cancel"
        bool forcedSucceeds;
        // Stands for the migration as well as the removal: both happen or neither does.
        bool removed;
    };
    for (const auto& c : {Case{"ejected", 0, true, true}, Case{"ejectFailed", 0, false, false}, Case{"cancelled", 1, true, false}}) {
        SCOPED_TRACE(c.name);
        // Fresh fakes per row keep calls and alerts from adding up, so shown.size() is 1 each
        // time. They reach the model through the SetUp() call below, which builds a new one over
        // them.
        connector = std::make_shared<RecordingConnector>();
        remover = std::make_shared<RecordingRemover>();
        migrator = std::make_shared<RecordingMigrator>();
        dialogs = std::make_shared<RecordingDialogCenter>();
        systemAlerts = std::make_shared<RecordingAlertDisplay>();
        SetUp();
        auto drive = makeDrive("Team", true);
        model->remove(drive);
        dialogs->confirmLast();
        // The failed plain unmount is what raises the system alert; the removal now waits for its
        // button.
        connector->answer(false);
        ASSERT_EQ(systemAlerts->shown.size(), 1u);
        const auto& alert = systemAlerts->shown[0];
        EXPECT_EQ(alert.messageText, "The disk Team wasn't ejected because one or more programs may be using it.");
        EXPECT_EQ(alert.informativeText, "To eject the disk immediately, click the Force Eject button.");
        ASSERT_EQ(alert.buttons.size(), 2u);
        EXPECT_EQ(alert.buttons[0].title, "Force Eject...");
        EXPECT_EQ(alert.buttons[1].title, "Cancel");
        // The drive still counts as disconnecting while the alert is open, as the operation has
        // not ended yet.
        EXPECT_EQ(model->progress(drive->driveID()), Progress::disconnecting);
        systemAlerts->press(c.button);
        // Cancel starts no second connector call, so there is nothing to answer and the row's
        // forcedSucceeds goes unused.
        if (c.button == 0)
            connector->answer(c.forcedSucceeds);
        drain();
        EXPECT_FALSE(model->progress(drive->driveID()));
        // After Cancel the plain unmount is still the last call, which shows that nothing was
        // forced.
        EXPECT_EQ(connector->calls.back(), c.button == 0 ? "force Team" : "disconnect Team");
        EXPECT_EQ(remover->calls.size(), c.removed ? 1u : 0u);
        EXPECT_EQ(migrator->calls.size(), c.removed ? 1u : 0u);
    }
}

TEST_F(DrivesViewModelTest, ConfigureOpensTheDialogAtOnceOrAfterTheUnmount)
{
    // An unmounted drive needs neither question nor unmount, so the flow is called within
    // configure().
    model->configure(makeDrive("Off", false));
    EXPECT_EQ(flow->calls, std::vector<std::string>{"configure Off"});
    EXPECT_TRUE(dialogs->shown.empty());

    auto mounted = makeDrive("On", true);
    model->configure(mounted);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].confirmation.title, "Configure Drive");
    dialogs->confirmLast();
    // The one call is still the "Off" drive's from above.
    EXPECT_EQ(flow->calls.size(), 1u);  // not before the drive is unmounted
    connector->answer(true);
    drain();
    // The suffix records that the flow was told the drive had been mounted before, which the "Off"
    // call lacks.
    EXPECT_EQ(flow->calls.back(), "configure On previouslyConnected");

    // A cancelled forced eject opens no dialog.
    model->configure(mounted);
    // The same path again up to the failed unmount, then button 1, "Cancel".
    dialogs->confirmLast();
    connector->answer(false);
    systemAlerts->press(1);
    drain();
    // Still the two calls from before, "Off" and "On".
    EXPECT_EQ(flow->calls.size(), 2u);
}

TEST_F(DrivesViewModelTest, ConnectShowsConnectingUntilTheConnectorAnswers)
{
    auto drive = makeDrive("Work", false);
    model->connect(drive);
    EXPECT_EQ(model->progress(drive->driveID()), Progress::connecting);
    // Progress takes precedence over the mount state: without it this unmounted drive would read
    // "Disconnected".
    EXPECT_EQ(DriveStatusCellModel::make(DrivesListItem::ofDrive(drive, false), model->progress(drive->driveID()))->statusLabel,
              "Connecting...");
    // A failed connect clears the progress just as a success would.
    connector->answer(false);
    drain();
    EXPECT_FALSE(model->progress(drive->driveID()));
    EXPECT_TRUE(alerts->shown.empty());  // the list shows the outcome
}

TEST_F(DrivesViewModelTest, CompletionsAfterTheModelWentDoNothing)
{
    auto drive = makeDrive("Work", true);
    model->remove(drive);
    dialogs->confirmLast();
    // The connector still holds the unmount's completion, which must neither keep the model alive
    // nor use it once it is gone. Answered with success, it would otherwise go on to migrate and
    // remove.
    model.reset();
    connector->answer(true);
    drain();
    EXPECT_TRUE(remover->calls.empty());
    EXPECT_TRUE(migrator->calls.empty());
}

TEST_F(DrivesViewModelTest, ListChangesCloseWindowsOfUnmountedDrivesAndSessionsOfRemovedOnes)
{
    auto unmounted = makeDrive("Gone", false);
    auto stillMounted = makeDrive("Here", true);
    // Both drives have a window open, so the mount state alone decides which one closes.
    flow->advancedWindows = {unmounted->driveUUID, stillMounted->driveUUID};
    DrivesDiff diff;
    diff.updated = {DrivesListItem::ofDrive(unmounted, false), DrivesListItem::ofDrive(stillMounted, true)};
    // A pending drive has a login session in place of an advanced window; the session is closed by
    // the pending drive's identifier.
    diff.removed = {DrivesListItem::ofPendingDrive({"PENDING-1", "New", "acme"})};
    model->drivesDidChange(diff);
    // Updated items are handled before removed ones, and the exact list also shows that "Here"
    // caused no call.
    EXPECT_EQ(flow->calls, (std::vector<std::string>{"closeAdvanced Gone", "closeLoginSession PENDING-1"}));
    EXPECT_EQ(flow->advancedWindows, std::vector<std::string>{stillMounted->driveUUID});
}

TEST_F(DrivesViewModelTest, AnOpenedFolderClosesTheMainWindowAFailedOneDoesNot)
{
    // False stands for a folder that failed to open; the main window stays, so the user keeps the
    // page.
    model->handleDriveOpened(false);
    EXPECT_TRUE(flow->calls.empty());
    model->handleDriveOpened(true);
    EXPECT_EQ(flow->calls, std::vector<std::string>{"closeRoot"});
}

TEST(DriveRowMenu, ItemsByKindAndStateWithKeysOnlyInTestRuns)
{
    // Flattens a menu into one string, so a single comparison covers items, order and separators.
    // With keys, "Open Folder" and key "O" become "Open Folder[O];", and a separator is "-;"
    // either way.
    auto titles = [](const std::vector<DriveRowMenuItem>& items, bool keys) {
        std::string text;
        for (const auto& item : items)
            text += (item.isSeparator() ? std::string("-") : item.title + (keys ? "[" + item.keyEquivalent + "]" : "")) + ";";
        return text;
    };
    auto mounted = DrivesListItem::ofDrive(makeDrive("A", true), true);
    auto unmounted = DrivesListItem::ofDrive(makeDrive("B", false), false);
    auto pending = DrivesListItem::ofPendingDrive({"P", "C", "acme"});
    EXPECT_EQ(titles(DriveRowMenu::items(mounted, false), false), "Open Folder;-;Configure;Disconnect;Remove;-;Advanced...;");
    EXPECT_EQ(titles(DriveRowMenu::items(unmounted, false), false), "Configure;Connect;Remove;");
    // A pending drive has no "Configure", unlike an unmounted one.
    EXPECT_EQ(titles(DriveRowMenu::items(pending, false), false), "Connect;Remove;");
    EXPECT_EQ(titles(DriveRowMenu::items(mounted, true), true), "Open Folder[O];-;Configure[K];Disconnect[U];Remove[R];-;Advanced...[A];");
    EXPECT_EQ(titles(DriveRowMenu::items(unmounted, true), true), "Configure[K];Connect[M];Remove[R];");
    // titles() leaves the keys out when `keys` is false, so their absence needs this check of its
    // own.
    for (const auto& item : DriveRowMenu::items(mounted, false))
        EXPECT_EQ(item.keyEquivalent, "");
}

TEST(DriveStatusCellModel, StatusTextsAndApplianceTooltips)
{
    // Builds a new drive per call, because the host is written into the drive and would otherwise
    // show up in other rows.
    auto withHost = [](std::int64_t state) {
        auto drive = makeDrive("H", true);
        drive->connectedHost = DriveHost{"Office NAS", "https://nas", 1, state};
        return drive;
    };
    auto cloud = makeDrive("C", true);
    struct Case {
        DrivesListItem item;
        std::optional<Progress> progress;
        std::string label;
        std::optional<std::string> tooltip;
    };
    // The last row has the same mounted drive as the second; the progress alone turns "Connected"
    // into "Disconnecting...".
    const Case cases[] = {
        {DrivesListItem::ofDrive(makeDrive("D", false), false), std::nullopt, "Disconnected", std::nullopt},
        {DrivesListItem::ofDrive(cloud, true), std::nullopt, "Connected", std::nullopt},
        {DrivesListItem::ofPendingDrive({"P", "N", "acme"}), std::nullopt, "Disconnected", std::nullopt},
        {DrivesListItem::ofDrive(cloud, true), Progress::disconnecting, "Disconnecting...", std::nullopt},
    };
    for (const auto& c : cases) {
        auto cell = DriveStatusCellModel::make(c.item, c.progress);
        // make() can return an empty result, so this has to hold before the cell is dereferenced.
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->statusLabel, c.label);
        EXPECT_EQ(cell->tooltip, c.tooltip);
    }
    // Through an appliance host (type 1): online (state 0) and offline (state 1).
    auto online = DriveStatusCellModel::make(DrivesListItem::ofDrive(withHost(0), true), std::nullopt);
    // An empty result never equals a value, so this comparison also proves that there is a cell.
    EXPECT_EQ(online, (DriveStatusCellModel{"Hybrid Connected", "Connected to Office NAS"}));
    auto offline = DriveStatusCellModel::make(DrivesListItem::ofDrive(withHost(1), true), std::nullopt);
    EXPECT_EQ(offline, (DriveStatusCellModel{"Hybrid Offline",
                                             "You are currently offline but might still be able to access content from Office NAS"}));
    // The same host gives a tooltip when idle; while an operation runs it is dropped.
    EXPECT_FALSE(DriveStatusCellModel::make(DrivesListItem::ofDrive(withHost(0), true), Progress::connecting)->tooltip);
}

TEST(DrivesDiff, AddedRemovedAndUpdatedByIdentifier)
{
    auto a = makeDrive("A", true);
    auto b = makeDrive("B", false);
    // From `before` to `after`, A stays but loses its mount, B goes and the pending P arrives: one
    // entry for each of the three lists.
    std::vector<DrivesListItem> before{DrivesListItem::ofDrive(a, true), DrivesListItem::ofDrive(b, false)};
    std::vector<DrivesListItem> after{DrivesListItem::ofDrive(a, false), DrivesListItem::ofPendingDrive({"P", "N", "acme"})};
    auto diff = DrivesDiff::between(before, after);
    ASSERT_EQ(diff.added.size(), 1u);
    EXPECT_EQ(diff.added[0].driveID(), "P");
    ASSERT_EQ(diff.removed.size(), 1u);
    EXPECT_EQ(diff.removed[0].driveID(), b->driveID());
    ASSERT_EQ(diff.updated.size(), 1u);
    // The updated entry is the new item, not the old one, so a listener reads the current mount
    // state from it.
    EXPECT_FALSE(diff.updated[0].mounted);
    // Items that did not change must not be reported as updated, or equal lists would give a diff
    // that is not empty.
    EXPECT_TRUE(DrivesDiff::between(after, after).empty());
}
