// The home tab's drive placeholders in the application's own main window (offscreen): "Add a drive" of
// the no-drives list starts a new drive's sign-in (an alert instead while sync is off), and "Connect
// drive" of the no-mounted-drive list connects the one configured drive, or shows the drives page when
// there are several; the search bar over the list follows the mounted drives and the sync switch; the
// list's skipped-files button names the scenario's skipped files and presents them; and showing search
// brings the main window back on the home tab in search mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "App/StatusBar/AppUserInterface.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/TestHarness/RecentsFilesProviderMock.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/QtEventLoop.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Main/Home/HomeViewController.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"
#include "UI/Search/SearchResultsViewController.h"
#include "UI/SkippedFiles/SkippedFilesViewController.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

namespace {

// Searches all widgets of the process, so a test needs no pointer to the page that holds the
// button. The visibility check matters because a page can exist without being shown, with a button
// of the same text on it. The result is null while nothing matches, which lets callers poll with
// it; a button found stays owned by Qt, so the pointer is good only while its page lives.
QPushButton* shownButton(const QString& text)
{
    for (auto* widget : QApplication::allWidgets())
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// A visible message box is a window of its own, so the top-level widgets are enough to search.
// Null means no alert is up yet, and callers poll on that.
QMessageBox* shownAlert()
{
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// What the fixture's drive actions were asked to do. The action closures hold it by shared
// pointer, so a callback that runs late still writes to live memory.
struct Recorded {
    int logins = 0;
    // Drive names in the order of the connect calls, one entry per call, so the size is also the
    // number of connects.
    std::vector<std::string> connected;
};

// Runs the interface with its normal set-up and replaces only the drive actions and the recents
// provider. A test calls show() first, since the error code given there decides which placeholder
// it can wait for.
class HomeDrivePlaceholders : public testing::Test {
protected:
    void SetUp() override
    {
        // The loop comes before the interface because Qt widgets can be created only while a
        // QApplication exists.
        m_loop = offscreenApplicationLoop();
        ASSERT_TRUE(m_loop);
        // Set before the interface is created, so that whatever it looks up under the data home
        // during set-up already lands in the temporary folder. The final 1 overwrites a value
        // inherited from the environment.
        setenv("XDG_DATA_HOME", m_data.path().c_str(), 1);
        // The monitor is one shared instance for the whole process, so a sync switch turned off by
        // an earlier test would still be off here.
        ConnectionMonitor::sharedInstance()->setSyncAvailabilityWithState(true);
        m_ui = AppUserInterface::createIfAvailable(nullptr);
        ASSERT_TRUE(m_ui);
        m_ui->setupStatusBarItem();
        m_ui->setupMainUI(nullptr);
    }
    void TearDown() override
    {
        // The order matters: windows are closed while the interface still exists, the interface
        // goes next, and the loop goes last so that there is still something to process the events
        // this leaves behind.
        closeTopLevelWidgets();
        m_ui.reset();
        // The condition is never met, so this simply processes events for 50 ms. Work that was
        // queued while the interface went away gets its turn before the loop is destroyed.
        processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
        m_loop.reset();
        unsetenv("XDG_DATA_HOME");
    }

    // The list as a recents load failing with `code` leaves it, and the actions over `drives`.
    void show(int code, std::vector<std::shared_ptr<const Drive>> drives)
    {
        AppUserInterface::HomeDriveActions actions;
        // A local copy of the pointer is captured instead of the fixture itself, so the closures
        // do not depend on the fixture's lifetime.
        auto recorded = m_recorded;
        actions.startNewDriveLogin = [recorded] { ++recorded->logins; };
        // The list is captured by value, as the parameter is gone once show() returns while the
        // interface may ask for the drives at each click.
        actions.configuredDrives = [drives] { return drives; };
        actions.connectDrive = [recorded](const std::shared_ptr<const Drive>& drive) { recorded->connected.push_back(drive->driveName); };
        m_ui->setHomeDriveActions(std::move(actions));
        // The code travels as scenario JSON: show(-2, {}) gives a recentsScenario whose error is
        // -2. The provider is set after the actions, so that a placeholder brought up by the new
        // load already has these actions behind it.
        m_ui->setRecentsProvider(std::make_shared<RecentsFilesProviderMock>(scenarioWith({{"recentsScenario", {{"error", code}}}})));
    }

    // The identifier and the mount point are derived from the name: drive("Work") has the ID
    // "Work-id" and the path "/tmp/Work". Drives with different names therefore never collide.
    static std::shared_ptr<const Drive> drive(const std::string& name)
    {
        return Drive::make(name, name + "-id", "/tmp/" + name, "", "ann", "a.example.com", "https://a.example.com", "device", "", std::nullopt);
    }

    // Declared first and so destroyed last, after the interface and the loop that may still use
    // the folder. It also exists before SetUp() reads its path.
    TemporaryFolder m_data{"orvane-home-placeholders"};
    std::unique_ptr<QtEventLoop> m_loop;
    std::shared_ptr<AppUserInterface> m_ui;
    // GoogleTest builds a new fixture for each test, so the counts start at zero. They are not
    // cleared by show(), so they add up over several calls within one test.
    std::shared_ptr<Recorded> m_recorded = std::make_shared<Recorded>();
};

}  // namespace

// Clicks the same button twice, first with sync on and then with sync off. Only the first click
// may raise the login count.
TEST_F(HomeDrivePlaceholders, AddADriveStartsANewDrivesSignInUnlessSyncIsOff)
{
    show(-2, {});
    QPushButton* add = nullptr;
    // The condition stores the button as soon as it is visible. The assertion ends the test
    // otherwise, because the click below dereferences the pointer.
    ASSERT_TRUE(processEventsUntil([&] { return (add = shownButton("Add a drive")) != nullptr; })) << "no add-drive placeholder";
    add->click();
    EXPECT_TRUE(processEventsUntil([&] { return m_recorded->logins == 1; }));

    // Sync is switched off only after the first login has been counted, so the first click is
    // certain to have run with sync on.
    ConnectionMonitor::sharedInstance()->setSyncAvailabilityWithState(false);
    add->click();
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (alert = shownAlert()) != nullptr; })) << "no alert while sync is off";
    EXPECT_EQ(alert->text().toStdString(), "Enable sync to add a drive");
    // Checked once the alert is up, when the second click has already had its effect. A login
    // started alongside the alert would make the count 2.
    EXPECT_EQ(m_recorded->logins, 1);
    // The shared monitor outlives this test, so the switch is put back for tests that do not use
    // this fixture.
    ConnectionMonitor::sharedInstance()->setSyncAvailabilityWithState(true);
}

TEST_F(HomeDrivePlaceholders, ConnectDriveConnectsTheOneDriveOrShowsTheDrivesToChooseFrom)
{
    // Error -3 with exactly one configured drive: there is nothing to choose, so the click must
    // connect "Work" directly.
    show(-3, {drive("Work")});
    QPushButton* connect = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (connect = shownButton("Connect drive")) != nullptr; })) << "no connect-drive placeholder";
    connect->click();
    ASSERT_TRUE(processEventsUntil([&] { return m_recorded->connected.size() == 1; }));
    EXPECT_EQ(m_recorded->connected.front(), "Work");

    // The same interface now gets two drives and a new provider. With more than one candidate the
    // click must not pick one by itself.
    show(-3, {drive("Work"), drive("Home")});
    // Gives the new provider 50 ms to load before the click; there is no visible change to wait
    // for, as the placeholder stays the same.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    connect->click();
    // The drives page is recognised by the selected tab of a visible tab bar. Here dynamic_cast is
    // used because it goes by the C++ type and does not depend on Qt's meta-object data.
    auto settingsTabShown = [] {
        for (auto* widget : QApplication::allWidgets())
            if (auto* tabBar = dynamic_cast<MainTabBarViewController*>(widget);
                tabBar && tabBar->isVisible() && tabBar->selectedTab() == MainTabBarViewController::kSettingsTab)
                return true;
        return false;
    };
    EXPECT_TRUE(processEventsUntil(settingsTabShown)) << "the drives were not shown";
    // Still the one connect from the first half. A drive connected by the second click would make
    // it 2.
    EXPECT_EQ(m_recorded->connected.size(), 1u);
}

// Test mode: "Connect drive" connects the scenario's one drive in the drives world, which the tab bar
// then shows mounted.
TEST(TestModeHomeDrivePlaceholders, ConnectDriveConnectsTheScenariosDrive)
{
    auto loop = offscreenApplicationLoop();
    ASSERT_TRUE(loop);
    TemporaryFolder data("orvane-home-placeholders-test-mode");
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    // The drive starts unmounted (mountStatus false), which is what makes the "Connect drive"
    // placeholder appear at all.
    const nlohmann::json drive = {{"driveName", "Demo"},   {"driveUUID", "demo-drive-1"}, {"mountPoint", "/tmp/orvane-demo-drive"},
                                  {"offlinePath", ""},     {"deviceID", "device-1"},      {"mountStatus", false},
                                  {"cloudStartPath", ""},  {"username", "ann.lee"},       {"domainURLString", "demo.example.com"},
                                  {"actualDomainURLString", "https://demo.example.com"}};
    // The entries are empty and requireDrives is true, so with no drive mounted the list is
    // expected to offer the connection instead of files.
    auto scenario = scenarioWith({{"drivesScenario", {{"drives", {drive}}}},
                                  {"recentsScenario", {{"entries", nlohmann::json::array()}, {"requireDrives", true}}}});
    // Test mode takes its scenario from the environment, so this has to precede the creation of
    // the interface. setenv copies the text, so the temporary string may end with the statement.
    setenv("scenario", scenario->encode().dump().c_str(), 1);
    // Values inherited from the surrounding shell could open further windows or start the
    // screenshot walk, and the widget searches below would then see more than the main window.
    unsetenv("ORVANE_UI_WINDOWS");
    unsetenv("ORVANE_UI_SCREENSHOTS");
    {
        // The inner block ends the interface before the events are processed and the loop is
        // destroyed below, the same order as in the fixture's TearDown().
        auto ui = AppUserInterface::createIfAvailable(nullptr);
        ASSERT_TRUE(ui);
        ui->setupMainUIForTesting(nullptr);
        QPushButton* connect = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (connect = shownButton("Connect drive")) != nullptr; }))
            << "no connect-drive placeholder";
        connect->click();
        // The tab bar's status line follows the drives world: no longer the line of a world without a
        // connected drive.
        auto mounted = [] {
            // The object name singles out the status line among all labels. The text is compared
            // only with the unconnected wording, so the test does not depend on how the mounted
            // state is phrased.
            for (auto* widget : QApplication::allWidgets())
                if (auto* label = qobject_cast<QLabel*>(widget); label && label->isVisible() &&
                                                                 label->objectName() == "MainTabBar-StatusButton" &&
                                                                 label->text() != "No drives connected")
                    return true;
            return false;
        };
        EXPECT_TRUE(processEventsUntil(mounted)) << "the drive was not connected";
        closeTopLevelWidgets();
    }
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    loop.reset();
    unsetenv("scenario");
    unsetenv("XDG_DATA_HOME");
}

// Test mode: the home tab's search bar shows only while a drive is mounted (it appears once the
// scenario's drive is connected), and a click on the idle field enters search, or, while sync is off,
// leaves it idle and says why in the window.
TEST(TestModeHomeSearchBar, FollowsTheMountedDrivesAndWarnsInsteadOfSearchingWhileSyncIsOff)
{
    // One run of the test: the state the scenario starts in and what a click on the idle field
    // must lead to.
    struct Case {
        const char* name;
        bool mountedAtStart;
        bool syncDisabled;
        bool searchStarts;
    };
    // The first case starts unmounted, so the bar must go from height 0 to its full height after
    // "Connect drive", and the click then starts search. The second starts mounted and skips that
    // step; with sync off its click must end in the warning.
    const Case cases[] = {{"connected later, sync on", false, false, true}, {"mounted, sync off", true, true, false}};
    auto loop = offscreenApplicationLoop();
    ASSERT_TRUE(loop);
    TemporaryFolder data("orvane-home-search-bar-test-mode");
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    unsetenv("ORVANE_UI_WINDOWS");
    unsetenv("ORVANE_UI_SCREENSHOTS");
    // Each case gets a new scenario and a new interface, while the loop and the data folder are
    // shared by both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json drive = {{"driveName", "Demo"},   {"driveUUID", "demo-drive-1"}, {"mountPoint", "/tmp/orvane-demo-drive"},
                                      {"offlinePath", ""},     {"deviceID", "device-1"},      {"mountStatus", c.mountedAtStart},
                                      {"cloudStartPath", ""},  {"username", "ann.lee"},       {"domainURLString", "demo.example.com"},
                                      {"actualDomainURLString", "https://demo.example.com"}};
        // Apart from syncDisabled the status is the same in both cases: connected and without an
        // error. A refused search can therefore come only from the sync switch.
        const nlohmann::json status = {{"syncing", false},         {"syncDisabled", c.syncDisabled}, {"connected", true},
                                       {"limitedAccess", false},   {"syncError", 0},                {"allSkippedFiles", 0},
                                       {"newSkippedFiles", 0},     {"uploading", 0},                {"remainingBytes", 0}};
        auto scenario = scenarioWith({{"drivesScenario", {{"drives", {drive}}}},
                                      {"statusScenario", {{"statusInfo", status}}},
                                      {"recentsScenario", {{"entries", nlohmann::json::array()}, {"requireDrives", true}}}});
        setenv("scenario", scenario->encode().dump().c_str(), 1);
        {
            auto ui = AppUserInterface::createIfAvailable(nullptr);
            ASSERT_TRUE(ui);
            ui->setupMainUIForTesting(nullptr);
            HomeViewController* home = nullptr;
            auto homeShown = [&] {
                for (auto* widget : QApplication::allWidgets())
                    if (auto* found = dynamic_cast<HomeViewController*>(widget); found && found->isVisible())
                        home = found;
                return home != nullptr;
            };
            ASSERT_TRUE(processEventsUntil(homeShown)) << "no home tab";
            if (!c.mountedAtStart) {
                EXPECT_EQ(home->searchBarHeight(), 0) << "a bar without a mounted drive";
                QPushButton* connect = nullptr;
                ASSERT_TRUE(processEventsUntil([&] { return (connect = shownButton("Connect drive")) != nullptr; }));
                connect->click();
            }
            // Waits for the exact final height, not just for a height above 0, so the click below
            // does not hit a bar that is still growing.
            ASSERT_TRUE(processEventsUntil([&] { return home->searchBarHeight() == HomeViewController::kSearchBarHeight; }))
                << "no bar with a mounted drive: " << home->searchBarHeight();
            EXPECT_FALSE(home->isTextFieldEnabled()) << "the idle field is enabled";
            auto& field = home->searchField();
            // A real mouse press at the centre of the field, which is still closed to text input
            // at this point; the press itself has to start the search.
            QTest::mouseClick(&field, Qt::LeftButton, {}, field.rect().center());
            if (c.searchStarts) {
                EXPECT_TRUE(processEventsUntil([&] { return home->isSearchActive() && home->isTextFieldEnabled(); }));
            } else {
                auto warned = [] {
                    for (auto* widget : QApplication::allWidgets())
                        if (auto* label = qobject_cast<QLabel*>(widget);
                            label && label->isVisible() && label->text() == "Enable sync and go online to search")
                            return true;
                    return false;
                };
                EXPECT_TRUE(processEventsUntil(warned)) << "no warning in the window";
                // Read after the warning has been seen, so the click has certainly been handled by
                // then.
                EXPECT_FALSE(home->isSearchActive());
            }
            closeTopLevelWidgets();
        }
        processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    loop.reset();
    unsetenv("scenario");
    unsetenv("XDG_DATA_HOME");
}

// Test mode: the recents list's header names the sync status's skipped files on its button, and the
// button presents the skipped-files screen over the tab bar.
TEST(TestModeHomeSkippedFiles, TheButtonNamesTheScenariosSkippedFilesAndPresentsThem)
{
    auto loop = offscreenApplicationLoop();
    ASSERT_TRUE(loop);
    TemporaryFolder data("orvane-home-skipped-test-mode");
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    unsetenv("ORVANE_UI_WINDOWS");
    unsetenv("ORVANE_UI_SCREENSHOTS");
    // The total (2) and the new files (1) differ on purpose for the check below: "2 items skipped"
    // can come only from allSkippedFiles.
    const nlohmann::json status = {{"syncing", false},       {"syncDisabled", false}, {"connected", true},
                                   {"limitedAccess", false}, {"syncError", 0},        {"allSkippedFiles", 2},
                                   {"newSkippedFiles", 1},   {"uploading", 0},        {"remainingBytes", 0}};
    // The scenario has no drives, so requireDrives is false here; otherwise the list could be
    // replaced by a drive placeholder.
    auto scenario = scenarioWith({{"statusScenario", {{"statusInfo", status}}},
                                  {"recentsScenario", {{"entries", nlohmann::json::array()}, {"requireDrives", false}}}});
    setenv("scenario", scenario->encode().dump().c_str(), 1);
    {
        auto ui = AppUserInterface::createIfAvailable(nullptr);
        ASSERT_TRUE(ui);
        ui->setupMainUIForTesting(nullptr);
        QPushButton* skipped = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (skipped = shownButton("2 items skipped")) != nullptr; }))
            << "no skipped-files button with the scenario's count";
        // The button was found by its text alone; the name confirms that it is the one in the
        // recents list.
        EXPECT_EQ(skipped->objectName().toStdString(), "Recents-SkippedButton");
        skipped->click();
        auto presented = [] {
            for (auto* widget : QApplication::allWidgets())
                if (dynamic_cast<SkippedFilesViewController*>(widget) && widget->isVisible())
                    return true;
            return false;
        };
        EXPECT_TRUE(processEventsUntil(presented)) << "the skipped files were not presented";
        closeTopLevelWidgets();
    }
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    loop.reset();
    unsetenv("scenario");
    unsetenv("XDG_DATA_HOME");
}

// Test mode: the search shortcut and a folder's "Search" (both showSearch) bring the main window back on
// its home tab in search mode, the results in the tab's container; a folder's search looks in that folder.
TEST(TestModeHomeSearch, ShowingSearchOpensTheMainWindowsHomeTabInSearchModeAtTheLocation)
{
    auto loop = offscreenApplicationLoop();
    ASSERT_TRUE(loop);
    TemporaryFolder data("orvane-home-search-test-mode");
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    unsetenv("ORVANE_UI_WINDOWS");
    unsetenv("ORVANE_UI_SCREENSHOTS");
    const nlohmann::json drive = {{"driveName", "Demo"},   {"driveUUID", "demo-drive-1"}, {"mountPoint", "/tmp/orvane-demo-drive"},
                                  {"offlinePath", ""},     {"deviceID", "device-1"},      {"mountStatus", true},
                                  {"cloudStartPath", ""},  {"username", "ann.lee"},       {"domainURLString", "demo.example.com"},
                                  {"actualDomainURLString", "https://demo.example.com"}};
    auto scenario = scenarioWith({{"drivesScenario", {{"drives", {drive}}}},
                                  {"recentsScenario", {{"entries", nlohmann::json::array()}, {"requireDrives", true}}}});
    setenv("scenario", scenario->encode().dump().c_str(), 1);
    {
        auto ui = AppUserInterface::createIfAvailable(nullptr);
        ASSERT_TRUE(ui);
        ui->setupMainUIForTesting(nullptr);
        MainTabBarViewController* tabBar = nullptr;
        auto tabBarShown = [&] {
            // Cleared on each poll, so a tab bar found earlier but hidden since is not reported as
            // shown.
            tabBar = nullptr;
            for (auto* widget : QApplication::allWidgets())
                if (auto* found = dynamic_cast<MainTabBarViewController*>(widget); found && found->isVisible())
                    tabBar = found;
            return tabBar != nullptr;
        };
        ASSERT_TRUE(processEventsUntil(tabBarShown)) << "no main window";
        auto& home = tabBar->home();
        // Both are needed below: the results child for the comparisons, and a bar with height as
        // the sign that the mounted drive has arrived.
        ASSERT_TRUE(processEventsUntil([&] { return home.resultsViewController() && home.searchBarHeight() > 0; }))
            << "no results child or no search bar";
        auto* results = home.resultsViewController();
        // Remembered so that the end of the test can check that closing search brings back this
        // very controller. The assertion after it makes sure that the two can be told apart.
        const auto idle = home.currentController();
        ASSERT_NE(idle, results);
        // Leaves the home tab and hides the window, so showSearch() has to undo both for the
        // checks below to pass.
        tabBar->selectTab(MainTabBarViewController::kSettingsTab);
        tabBar->window()->hide();
        ASSERT_TRUE(processEventsUntil([&] { return !tabBar->isVisible(); }));

        // The shortcut: the window again, its home tab, search mode in the drive.
        ui->showSearch();
        ASSERT_TRUE(processEventsUntil([&] { return tabBar->isVisible() && home.isSearchActive(); })) << "no search mode";
        EXPECT_EQ(tabBar->selectedTab(), MainTabBarViewController::kHomeTab);
        EXPECT_EQ(home.currentController(), results);
        EXPECT_TRUE(results->isVisible());
        ASSERT_TRUE(results->viewModel()->queryBuilder().location);
        // The drive is taken from the current location, so the folder search below names a drive
        // the interface already knows.
        auto demo = results->viewModel()->queryBuilder().location->drive;
        ASSERT_TRUE(demo);
        EXPECT_EQ(demo->driveID(), "demo-drive-1");

        // A folder's search: that folder; the shortcut afterwards keeps it.
        ui->showSearch(OVSearchLocation{demo, "/Plans"});
        // Search mode is already on, so it cannot tell when the second call has taken effect. The
        // path is polled instead, with the location read anew each time.
        ASSERT_TRUE(processEventsUntil([&] {
            const auto& location = results->viewModel()->queryBuilder().location;
            return location && location->path == "/Plans";
        })) << "the folder is not the location";
        EXPECT_TRUE(home.isSearchActive());
        // The dropdown is checked besides the query, as the two could otherwise name different
        // folders. The chosen item must exist before its path is read.
        ASSERT_TRUE(results->locationDropdown().chosenItem());
        EXPECT_EQ(results->locationDropdown().chosenItem()->path, "/Plans");

        // The next line compares without waiting, so closeSearch() must have switched the
        // controllers by the time it returns.
        home.closeSearch();
        EXPECT_EQ(home.currentController(), idle);
        closeTopLevelWidgets();
    }
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    loop.reset();
    unsetenv("scenario");
    unsetenv("XDG_DATA_HOME");
}
