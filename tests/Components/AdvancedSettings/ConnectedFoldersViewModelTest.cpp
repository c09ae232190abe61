// The connected-folders page's model and rows: entries meet by drive and folder pair ignoring case and
// size, survive JSON; opening the cloud side, disconnecting and connecting need the drive online;
// connecting takes the canonical folder and builds its cloud path; the row menu and the lookup of rows
// that went.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Components/AdvancedSettings/ConnectedFoldersViewModel.h"
#include "Components/AdvancedSettings/RowLookup.h"
#include "tests/Components/AdvancedSettings/AdvancedSettingsFakes.h"
#include "tests/support/TemporaryFolder.h"

using namespace advancedsettings_test;

namespace {

// Holds a model wired to recorders, so a test calls the model and then reads what reached the
// opener, the manager and the alerts. GoogleTest builds a new fixture for each test, so the
// recorded lists start empty. The model is declared after the parts it receives because members
// are initialised in declaration order; moved above them, it would read pointers that are not yet
// constructed.
class ConnectedFoldersTest : public testing::Test {
protected:
    std::shared_ptr<Drive> work = makeDrive("Work", true);
    std::shared_ptr<RecordingFoldersManager> manager = std::make_shared<RecordingFoldersManager>();
    std::shared_ptr<RecordingConnectedFolderOpener> opener = std::make_shared<RecordingConnectedFolderOpener>();
    std::shared_ptr<RecordingAlertCenter> alerts = std::make_shared<RecordingAlertCenter>();
    std::shared_ptr<HostsConnectionMonitor> monitor = std::make_shared<HostsConnectionMonitor>();
    ConnectedFoldersViewModel model{work, {opener, manager, alerts, monitor, false}};
    ConnectedFoldersEntry entry{work, ConnectedFolder("/home/ann/Work", "/Projects/Work"), 2048};
};

}  // namespace

TEST_F(ConnectedFoldersTest, EntriesMeetByDriveAndFolderPairIgnoringCaseAndSize)
{
    // Both paths differ from the fixture's entry in letter case alone, and the size is 1 instead
    // of 2048.
    ConnectedFoldersEntry sameOtherCase{work, ConnectedFolder("/HOME/ann/work", "/projects/WORK"), 1};
    EXPECT_EQ(entry, sameOtherCase);
    // Equal entries have to hash alike, or a hashed container would miss an entry that differs in
    // case.
    EXPECT_EQ(entry.hash(), sameOtherCase.hash());
    // Folder pair and size are copied exactly, so the drive alone can make these two unequal.
    ConnectedFoldersEntry otherDrive{makeDrive("Team", true), ConnectedFolder("/home/ann/Work", "/Projects/Work"), 2048};
    EXPECT_FALSE(entry == otherDrive);

    auto json = entry.encode();
    ASSERT_TRUE(json);
    (*json)["extra"] = true;
    // The added key is unknown to the entry and must be ignored when decoding.
    auto decoded = ConnectedFoldersEntry::decodeFrom(*json);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, entry);
    // Equality ignores the size, so the line above would pass with a wrong one; the size needs its
    // own check.
    EXPECT_EQ(decoded->size(), 2048);
    // Size plays no part in equality but is still required in the stored form.
    json->erase("size");
    EXPECT_FALSE(ConnectedFoldersEntry::decodeFrom(*json));
}

TEST_F(ConnectedFoldersTest, CloudSideAndDisconnectNeedTheDriveOnlineTheLocalFolderNever)
{
    model.openLocalFolder(entry);
    model.openCloudFolder(entry);
    model.disconnect(entry);
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(opener->calls, (std::vector<std::string>{"local /home/ann/Work", "cloud /Projects/Work Work"}));
    EXPECT_EQ(manager->calls, std::vector<std::string>{"disconnect /home/ann/Work /Projects/Work Work 9"});
    EXPECT_TRUE(alerts->shown.empty());

    // From here the same three calls run offline. The recorders keep their earlier entries, so the
    // counts below are totals: two opener calls plus one local open make 3, and the manager stays
    // at 1.
    monitor->online = false;
    model.openLocalFolder(entry);
    model.openCloudFolder(entry);
    model.disconnect(entry);
    EXPECT_EQ(opener->calls.size(), 3u);
    EXPECT_EQ(manager->calls.size(), 1u);
    // Comparing the whole list also shows that opening the local folder offline raised no alert.
    EXPECT_EQ(alerts->shown, (std::vector<Alert>{{"Go online to open the folder.", Alert::Kind::warning, Alert::kDefaultTimeout},
                                                 {"Go online to connect and disconnect folders.", Alert::Kind::warning, Alert::kDefaultTimeout}}));
}

TEST_F(ConnectedFoldersTest, ConnectingTakesTheCanonicalFolderAndRefusesWhatIsNoFolder)
{
    TemporaryFolder folder;
    auto real = folder.path() / "Site Notes";
    std::filesystem::create_directories(real);
    // The link is named differently from its target, so the expected "/Projects/Site Notes" can
    // only come from the resolved folder; the unresolved path would end in "/link".
    std::filesystem::create_directory_symlink(real, folder.path() / "link");
    // An empty optional means the callback has not run, which keeps "never answered" apart from
    // "answered with a failure".
    std::optional<Status> outcome;
    model.connectFolder((folder.path() / "link").string(), *work, "/Projects", [&](const Status& status) { outcome = status; });
    ASSERT_TRUE(outcome && *outcome);
    // The expected path is resolved as well, because the temporary folder may itself lie behind a
    // symbolic link.
    auto canonical = std::filesystem::canonical(real).string();
    EXPECT_EQ(manager->calls, std::vector<std::string>{"connect " + canonical + " /Projects/Site Notes Work 9"});

    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before the model looks at it.
    std::ofstream((folder.path() / "file.txt").string()) << "x";
    // Without the reset, the success from the first connection would still be stored and hide a
    // callback that never ran.
    outcome.reset();
    model.connectFolder((folder.path() / "file.txt").string(), *work, "/Projects", [&](const Status& status) { outcome = status; });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    // A null callback is accepted, so a refusal must not call it unchecked.
    model.connectFolder((folder.path() / "missing").string(), *work, "/Projects", nullptr);
    // The one call is the link's connection; neither the plain file nor the missing path reached
    // the manager.
    EXPECT_EQ(manager->calls.size(), 1u);

    monitor->online = false;
    outcome.reset();
    // This folder was accepted through the link while online, so the refusal here comes from being
    // offline.
    model.connectFolder(real.string(), *work, "/Projects", [&](const Status& status) { outcome = status; });
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(manager->calls.size(), 1u);
    // Three refusals have happened by now but one alert was raised, so a refusal does not
    // necessarily alert; callers rely on the status.
    EXPECT_EQ(alerts->shown.size(), 1u);
}

TEST_F(ConnectedFoldersTest, CloudPathJoinsStartPathChosenFolderAndName)
{
    auto started = makeDrive("Team", true);
    started->cloudStartPath = "/Private";
    EXPECT_EQ(ConnectedFoldersViewModel::cloudPathFor("/home/ann/Work", *work, "/Projects"), "/Projects/Work");
    // An empty chosen folder adds no segment, giving "/Work" and not "//Work".
    EXPECT_EQ(ConnectedFoldersViewModel::cloudPathFor("/home/ann/Work", *work, ""), "/Work");
    // The drive's start path comes first, then the chosen folder, then the local folder's last
    // name: "/Private" + "/ann.lee" + "/Work".
    EXPECT_EQ(ConnectedFoldersViewModel::cloudPathFor("/home/ann/Work", *started, "/ann.lee"), "/Private/ann.lee/Work");
}

TEST_F(ConnectedFoldersTest, TheRowMenuCarriesKeysOnlyInATestRunAndRowsThatWentGiveNothing)
{
    auto items = model.menu();
    // Stops the test here if the menu is shorter, since the lines below index up to 3.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].title, "Open local folder");
    EXPECT_EQ(items[1].title, "Open cloud folder");
    EXPECT_EQ(items[2].action, ConnectedFolderMenuItem::Action::separator);
    EXPECT_EQ(items[3], (ConnectedFolderMenuItem{ConnectedFolderMenuItem::Action::disconnect, "Disconnect", "", true}));
    // Differs from the fixture's model in the last part alone, which turns on the key equivalents.
    ConnectedFoldersViewModel testing{work, {opener, manager, alerts, monitor, true}};
    auto keyed = testing.menu();
    EXPECT_EQ(keyed[0].keyEquivalent, "1");
    EXPECT_EQ(keyed[1].keyEquivalent, "2");
    // The separator at index 2 uses up no key, so the item at index 3 gets "3".
    EXPECT_EQ(keyed[3].keyEquivalent, "3");
    EXPECT_EQ(model.tooltip(entry), "/home/ann/Work (connected to /Projects/Work)");

    const std::vector<int> rows{10, 20};
    // Probes both sides of the valid range 0 to 1: -1 lies before it and 2 equals the size. A
    // lookup has to reject the negative row before treating it as an unsigned index.
    EXPECT_EQ(rowItem(rows, -1), std::nullopt);
    EXPECT_EQ(rowItem(rows, 2), std::nullopt);
    EXPECT_EQ(rowItem(rows, 1), 20);
}
