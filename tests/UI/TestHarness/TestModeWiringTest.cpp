// What the scenario alone decides in the test harness's windows (offscreen): the run's one onboarding-tips
// store behind the drives page's tip; the settings tab's pages over the scenario's drives, offline
// folders, preferences and connection; the search window over the scenario's answers for its mounted
// drives; the main tab bar naming the scenario's drives as the settings tab changes them; the home tab's
// recent files existing as the scenario's co-editing says and going to the open-file manager by their
// local paths; the drives world's counts, delays and malformed values; the partner integrations the
// co-editing options offer; the scenario's locks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <functional>
#include <thread>
#include <set>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "App/Settings/AppSettingsPages.h"
#include "App/TestHarness/CloudConfigurationUpdatesNotifierMock.h"
#include "Services/CloudConfigurationService/DKCloudConfigurationUpdatesObserver.h"
#include "App/TestHarness/ConnectionMonitorMock.h"
#include "App/TestHarness/IntegrationsProviderMock.h"
#include "App/TestHarness/LockStatusFetcherMock.h"
#include "App/TestHarness/FileSystemInteractorMock.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "Components/Preferences/CollaborationPreferencesViewModel.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"
#include "Components/Recents/RecentsViewModel.h"
#include "Components/Strings/GenericStrings.h"
#include "App/TestHarness/ScenarioSettingsPages.h"
#include "App/TestHarness/SyncStatusNotifierMock.h"
#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/DrivesSettings/DriveProviderMock.h"
#include "Components/DrivesSettings/OfflineFoldersProviderMock.h"
#include "Components/DrivesSettings/DrivesStrings.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/UIKit/TestHarness/Scenario.h"
#include "Components/UIKit/TestHarness/OnboardingScenarios.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Settings/Drives/DrivesSettingsTestWindows.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Search/SearchResultsViewController.h"
#include "UI/Search/SearchWindowsForTesting.h"
#include "tests/Components/OpenFileManager/OpenFileFakes.h"
#include "tests/support/InMemoryLanguageSettings.h"
#include "tests/support/QtWidgetTests.h"
#include "tests/UI/TestHarness/ScenarioWith.h"

namespace {

// The name decides the mount point and the UUID decides the device ID: "Work" with "UUID-1" gives
// "/home/ann/Orvane/Work" and "DEV-UUID-1". Tests that expect a local path count on this prefix.
nlohmann::json drive(const std::string& name, const std::string& uuid, bool mounted)
{
    return {{"driveName", name},          {"driveUUID", uuid},          {"mountPoint", "/home/ann/Orvane/" + name},
            {"offlinePath", "some/path"}, {"deviceID", "DEV-" + uuid},  {"mountStatus", mounted},
            {"cloudStartPath", ""},       {"username", "ann.lee"},      {"domainURLString", "acme.orvane.com"},
            {"actualDomainURLString", "acme.orvane.com"}};
}

// Both drives are mounted, and only Studio has a host, which makes it the one with an appliance at
// the start. The value is shared by the tests, so a test that needs changes works on its own copy.
const nlohmann::json& twoDrives()
{
    static const nlohmann::json scenario = {{"drives", {drive("Work", "UUID-1", true), drive("Studio", "UUID-2", true)}},
                                            {"pendingDrives", nlohmann::json::array()},
                                            {"unsyncedFiles", 0},
                                            {"shouldForceEject", false},
                                            {"hosts", {{"UUID-2", {"nas.studio.local"}}}}};
    return scenario;
}

// One turn runs the main queue's blocks, then Qt's events, then the deletions asked for with
// deleteLater. The last call is needed because processEvents alone leaves such deletions waiting
// when no event loop is running. Several turns let work that queues more work settle.
void pump(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        MainQueue::drain();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Hidden windows are skipped, so a closed window that has not been deleted yet counts as gone. The
// result is null when no visible window has that name.
QWidget* shownTopLevel(const char* identifier)
{
    for (auto* window : QApplication::topLevelWidgets())
        if (window->objectName() == identifier && window->isVisible())
            return window;
    return nullptr;
}

// The window's widget of that class (the pages declare no meta-object of their own).
template <typename Widget>
Widget* findPage(QWidget& window)
{
    // The search goes through all descendants of the window but not the window itself, and answers
    // the first match. It uses dynamic_cast because Qt's own typed search needs the meta-object
    // these pages lack.
    for (auto* widget : window.findChildren<QWidget*>())
        if (auto* page = dynamic_cast<Widget*>(widget))
            return page;
    return nullptr;
}

// The Office documents the open-file manager dispatches, by their local paths.
class RecordingOfficeHandler final : public FileHandler {
public:
    // Claims the Office extensions, so that the manager hands it such files; it opens nothing and
    // just notes the path it was given.
    const std::vector<FileExtension>& extensions() const override { return fileextension::officeExtensions(); }
    void handle(const std::string& path, FileExtension) override { paths.push_back(path); }
    std::vector<std::string> paths;
};

QWidget* waitForTip()
{
    // Gives the tip up to 50 turns and stops at the first one that shows it. The window is looked
    // up again afterwards, so a tip that never appears gives null and the caller's assertion
    // reports it.
    for (int turn = 0; turn < 50 && !shownTopLevel(OnboardingTipViewController::kPopoverIdentifier); ++turn)
        pump(1);
    return shownTopLevel(OnboardingTipViewController::kPopoverIdentifier);
}

}  // namespace

TEST(TestModeTips, TheScenariosTipShowsOnTheDrivesPageAndItsAnswerStaysInTheRunsStore)
{
    offscreenApplication();
    auto scenario = scenarioWith(
        {{"drivesScenario", twoDrives()}, {"onboardingTipScenario", {{"enabledTips", {"openDriveConfigurationCollaborationTip"}}}}});
    // One store for the whole test: both windows below get this same object, and it alone carries
    // the answer from the first window to the second.
    auto tips = OnboardingScenarios::makeTipsStorage(*scenario);
    {
        DrivesSettingsTestWindows windows(scenario->drivesScenario()->encode(), scenario->offlineFoldersScenario()->encode(),
                                          std::make_shared<DialogAlertDisplay>(), true, tips);
        windows.show(DrivesSettingsTestWindows::Page::drives);
        auto* popover = waitForTip();
        ASSERT_TRUE(popover) << "the scenario's tip did not show";
        EXPECT_EQ(popover->findChild<QLabel*>("OnboardingTip-Title")->text().toStdString(), "Change co-editing defaults in Configuration");
        popover->findChild<QPushButton*>("OnboardingTip-DismissButton")->click();
        // Dismissing has to take effect in two places, the popover going away and the store being
        // updated, so the turns come before either is checked.
        pump(5);
        EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
    }
    // "Got it" settles this tip and the tab bar's in the one store the run's other windows ask.
    EXPECT_EQ(tips->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);
    EXPECT_EQ(tips->tipState("openDrivesCollaborationTip"), OnboardingTipState::done);

    // Another drives page of the same run offers it no more.
    DrivesSettingsTestWindows again(scenario->drivesScenario()->encode(), scenario->offlineFoldersScenario()->encode(),
                                    std::make_shared<DialogAlertDisplay>(), true, tips);
    again.show(DrivesSettingsTestWindows::Page::drives);
    // A tip that stays away can only be shown by waiting: a tip that should appear gets up to 50
    // turns elsewhere, and here 20 turns must pass without one.
    pump(20);
    EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
}

TEST(TestModeTips, AScenarioWithoutTipsShowsNoneWhateverTheTipsOwnDefault)
{
    offscreenApplication();
    // The scenario has the same drives as the test above but enables no tip, so a popover could
    // come only from a default of the tips themselves.
    auto scenario = scenarioWith({{"drivesScenario", twoDrives()}});
    DrivesSettingsTestWindows windows(scenario->drivesScenario()->encode(), scenario->offlineFoldersScenario()->encode(),
                                      std::make_shared<DialogAlertDisplay>(), true, OnboardingScenarios::makeTipsStorage(*scenario));
    windows.show(DrivesSettingsTestWindows::Page::drives);
    pump(20);
    EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
}

namespace {

// An idle, connected status with nothing waiting and no errors. Tests vary the sync switch through
// the parameter and overwrite "connected" in the result where they need it.
nlohmann::json statusInfo(bool syncDisabled)
{
    return {{"syncing", false}, {"syncDisabled", syncDisabled}, {"syncError", 0},  {"allSkippedFiles", 0},      {"newSkippedFiles", 0},
            {"uploading", 0},   {"remainingBytes", 0},         {"connected", true}, {"limitedAccess", false}};
}

// The settings tab as test mode makes it, over the scenario and its mocks.
struct ScenarioSettingsTab {
    // The initializers depend on the order in which the fields are declared: the monitor reads the
    // scenario, and the pages take the monitor. Moving a field could make one of them use another
    // before it is built.
    explicit ScenarioSettingsTab(std::shared_ptr<const Scenario> made)
        : scenario(std::move(made)),
          monitor(ConnectionMonitorMock::create(*scenario, DispatchQueue::main())),
          pages(ScenarioSettingsPages::make(*scenario, {monitor, CloudConfigurationUpdatesNotifierMock::create(*scenario), nullptr,
                                                        std::make_shared<DialogAlertDisplay>(), {}, nullptr, {}, nullptr, nullptr}))
    {
        // What the mocks queued while they were made runs first, so the window is built over
        // settled state. The turns after show() then let its pages fill.
        MainQueue::drain();
        window.reset(pages->makeSettingsWindow(nullptr));
        window->resize(455, 576);
        window->show();
        pump(10);
    }
    // Looks the page up on each call and answers null when the window has none, so callers assert
    // it before use.
    DrivesViewController* drivesPage() const { return findPage<DrivesViewController>(*window); }

    std::shared_ptr<const Scenario> scenario;
    std::shared_ptr<ConnectionMonitorMock> monitor;
    std::shared_ptr<AppSettingsPages> pages;
    // Made without a Qt parent, so this pointer is its owner. Being declared last, it is destroyed
    // first, while the pages and the monitor it works with still exist.
    std::unique_ptr<SettingsWindow> window;
};

}  // namespace

TEST(TestModeSettingsTab, ListsTheScenariosDrivesAndOfflineFolders)
{
    offscreenApplication();
    auto tab = ScenarioSettingsTab(scenarioWith(
        {{"drivesScenario", twoDrives()},
         {"offlineFoldersScenario",
          {{"offlineFolders", {{{"driveName", "Work"}, {"path", "/Reports/2026"}, {"size", 0}, {"state", 0}}}}}}}));
    auto* drives = tab.drivesPage();
    ASSERT_TRUE(drives) << "no Drives page";
    std::vector<std::string> names;
    // A row of the list need not have a drive, so rows without one are passed over and the names
    // are compared in the order of the rows.
    for (const auto& item : drives->items())
        if (item.drive)
            names.push_back(item.drive->driveName);
    EXPECT_EQ(names, (std::vector<std::string>{"Work", "Studio"}));

    // The cloud-configuration mock lets folders be marked for offline access: the page is listed.
    tab.window->flow().showPage(PreferencesTabBarFlowController::Page::offlineFolders);
    pump(10);
    auto* folders = findPage<ManageOfflineFoldersViewController>(*tab.window);
    ASSERT_TRUE(folders) << "no Offline folders page";
    ASSERT_EQ(folders->entries().size(), 1u);
    EXPECT_EQ(folders->entries().front().subscribedPath().path(), "/Reports/2026");
    EXPECT_TRUE(tab.pages->offlineFoldersAllowed());
}

TEST(TestModeSettingsTab, ThePreferencesPageStartsFromTheScenariosStoredValues)
{
    offscreenApplication();
    // Starts from the stored values alone: nothing is typed into the page, so what its fields show
    // must have been read from the scenario when the page was filled.
    auto tab = ScenarioSettingsTab(scenarioWith(
        {{"preferencesScenario",
          {{"proxySettings",
            {{"proxyEnabled", true}, {"port", "3128"}, {"address", "proxy.example.lan"}, {"requiresAuthentication", false},
             {"username", "ann"}, {"password", "pw-example"}}},
           {"bandwidthThrottling", {{"maxUploadKBps", 500}, {"maxDownloadKBps", 0}}}}}}));
    tab.window->flow().showPage(PreferencesTabBarFlowController::Page::preferences);
    pump(5);
    // A field that is missing gives "(none)", which in a failed comparison can be told from a
    // field that is there but empty.
    auto field = [&](const char* identifier) {
        auto* found = tab.window->findChild<QLineEdit*>(identifier);
        return found ? found->text().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(field("PreferencesView-IpTextField"), "proxy.example.lan");
    EXPECT_EQ(field("PreferencesView-PortTextField"), "3128");
    EXPECT_EQ(field("PreferencesView-MaxUploadSpeedTextField"), "500");
}

TEST(TestModeSettingsTab, TheRunsTipsShowOnItsDrivesPage)
{
    offscreenApplication();
    auto scenario = scenarioWith(
        {{"drivesScenario", twoDrives()}, {"onboardingTipScenario", {{"enabledTips", {"openDriveConfigurationCollaborationTip"}}}}});
    auto tips = OnboardingScenarios::makeTipsStorage(*scenario);
    // Built by hand instead of with the helper struct, because that one passes no tips center.
    // Here the center is given and the cloud configuration is left null.
    auto pages = ScenarioSettingsPages::make(*scenario, {ConnectionMonitorMock::create(*scenario, DispatchQueue::main()), nullptr,
                                                         OnboardingTipsCenter::create(tips, std::make_shared<QtOnboardingTipPresenter>()),
                                                         std::make_shared<DialogAlertDisplay>(), {}, nullptr, {}, nullptr, nullptr});
    std::unique_ptr<SettingsWindow> window(pages->makeSettingsWindow(nullptr));
    window->resize(455, 576);
    window->show();
    auto* popover = waitForTip();
    ASSERT_TRUE(popover) << "the scenario's tip did not show";
    popover->findChild<QPushButton*>("OnboardingTip-DismissButton")->click();
    pump(5);
    EXPECT_EQ(tips->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);
}

TEST(TestModeSettingsTab, ContactSupportFollowsTheScenariosConnection)
{
    offscreenApplication();
    // Runs both ways, so an answer that is fixed at true or false fails one of the two rounds.
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "offline");
        auto info = statusInfo(false);
        info["connected"] = connected;
        auto tab = ScenarioSettingsTab(scenarioWith({{"statusScenario", {{"statusInfo", info}, {"unstableConnection", false}}}}));
        // Holds a reference into the window's help flow, which lives as long as the tab of this
        // round. The function is checked for being set first, since calling an empty std::function
        // throws.
        const auto& reachable = tab.window->flow().helpFlow().collaborators().contactSupport.isInterfaceEnabled;
        ASSERT_TRUE(reachable);
        EXPECT_EQ(reachable(), connected);
    }
}

TEST(TestModeSettingsTab, TheScenariosSyncSwitchReachesTheDrivesPage)
{
    offscreenApplication();
    // Sync is already off when the tab is built; the test doesn't switch it. The page therefore
    // has to get the state from the scenario's status through the monitor.
    auto tab = ScenarioSettingsTab(scenarioWith({{"drivesScenario", twoDrives()},
                                                 {"statusScenario", {{"statusInfo", statusInfo(true)}, {"unstableConnection", false}}}}));
    auto* drives = tab.drivesPage();
    ASSERT_TRUE(drives && !drives->items().empty());
    QAction* remove = nullptr;
    // The action is found by its text in the first row's menu and then triggered as a click would
    // do it. If the menu had no such entry, the pointer would stay null and the assertion below
    // would stop the test.
    for (auto* action : drives->contextMenu(0)->actions())
        if (action->text() == "Remove")
            remove = action;
    ASSERT_TRUE(remove);
    remove->trigger();
    pump(3);
    auto* banner = drives->findChild<QLabel*>("DrivesView-Alert");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text().toStdString(), "Enable sync to remove a drive");
    // The refusal is checked from both sides: the banner explains it, and both drives are still in
    // the list.
    EXPECT_EQ(drives->items().size(), 2u) << "nothing removed while sync is off";
}

TEST(TestModeSettingsTab, ADrivesAdvancedWindowShowsConnectionDetailsWhereTheCloudConfigurationMockOffersTheAppliance)
{
    offscreenApplication();
    // This is a copy, because the shared document is constant and other tests rely on it having no
    // steps.
    auto drives = twoDrives();
    // The step lists both drives although only Work gains something: a step's hosts replace the
    // earlier table, so leaving Studio out would take its appliance away.
    const nlohmann::json step = {{"after", 1}, {"hosts", {{"UUID-1", {"nas.work.local"}}, {"UUID-2", {"nas.studio.local"}}}}};
    drives["steps"] = nlohmann::json::array({step});
    auto scenario = scenarioWith({{"drivesScenario", drives}});
    // The test keeps this object and gives the same one to the pages, so that a step applied to it
    // later reaches the window that is already open.
    auto configuration = CloudConfigurationUpdatesNotifierMock::create(*scenario);
    auto monitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
    auto pages = ScenarioSettingsPages::make(*scenario, {monitor, configuration, nullptr, std::make_shared<DialogAlertDisplay>(), {}, nullptr, {}, nullptr, nullptr});
    MainQueue::drain();
    std::unique_ptr<SettingsWindow> window(pages->makeSettingsWindow(nullptr));
    window->show();
    pump(10);
    auto* page = findPage<DrivesViewController>(*window);
    ASSERT_TRUE(page && page->items().size() == 2u);

    // The advanced window of the row's drive, opened from its menu as a user would; whether it lists the
    // connection-details tab.
    auto advancedWindowOf = [&](int row) -> QWidget* {
        for (auto* action : page->contextMenu(row)->actions())
            if (action->text() == QString::fromStdString(DrivesStrings::contextMenuAdvanced()))
                action->trigger();
        pump(3);
        // More than one such window can be visible, so the active one is preferred. When none is
        // active, as can happen without a real window system, the second pass settles for a
        // visible one.
        QWidget* shown = nullptr;
        for (auto* candidate : QApplication::topLevelWidgets())
            if (candidate->objectName() == "HostView-Window" && candidate->isVisible() && candidate->isActiveWindow())
                shown = candidate;
        if (!shown)
            for (auto* candidate : QApplication::topLevelWidgets())
                if (candidate->objectName() == "HostView-Window" && candidate->isVisible())
                    shown = candidate;
        return shown;
    };
    // Looks only at visible buttons, so a tab that exists but is hidden counts as not offered.
    auto listsDetails = [](QWidget* advanced) {
        for (auto* button : advanced->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text().toStdString() == AdvancedStrings::connectionDetails())
                return true;
        return false;
    };
    auto* studio = advancedWindowOf(1);
    ASSERT_TRUE(studio) << "no advanced window";
    EXPECT_TRUE(listsDetails(studio)) << "hosts listed under the drive: the appliance is available";
    // Closed, and given two turns to go away, before the next one opens; otherwise the lookup that
    // accepts any visible window could answer Studio's window for Work.
    studio->close();
    pump(2);
    auto* work = advancedWindowOf(0);
    ASSERT_TRUE(work);
    EXPECT_FALSE(listsDetails(work)) << "no hosts under the drive";

    // The scenario's step gives this drive hosts: its open window lists the page.
    configuration->applyStep(step);
    pump(5);
    EXPECT_TRUE(listsDetails(work));
    work->close();
    pump(2);
}

TEST(TestModeSearch, TheWindowListsTheScenariosHitsOnItsMountedDrive)
{
    // Makes one file found by the search. The entry ID follows from the path, so two hits of one
    // page don't share an ID.
    offscreenApplication();
    auto hit = [](const std::string& path) {
        return nlohmann::json{{"path", path}, {"entryId", "id-" + path}, {"lastModifiedTimestamp", 1.7e12}, {"type", "file"},
                              {"owner", {{"firstName", "Ann"}, {"lastName", "Lee"}}}};
    };
    auto scenario = scenarioWith(
        {{"drivesScenario", twoDrives()},
         {"searchScenario",
          {{"searchDelay", 0},
           {"pagesPerDrive",
            {{"UUID-1", {{{"entries", {hit("/Plans/Launch plan.docx"), hit("/Plans/Budget plan.xlsx")}}, {"shouldFail", false}}}}}}}}});
    auto drive = Drive::decodeFrom(twoDrives()["drives"][0]);
    ASSERT_TRUE(drive);
    // The factory asks this function for the drives. It holds the decoded drive by value, so each
    // call answers the same object. Work is the one drive handed over, and the scenario has a page
    // of hits for it alone.
    auto factory = SearchWindowsForTesting::windowFactory(scenario, [drive = *drive] { return std::vector<std::shared_ptr<Drive>>{drive}; },
                                                          {[] { return true; }, [] { return true; }});
    auto window = factory();
    window->show();
    window->updateQuery("plan");
    // The query is set first and then submitted.
    window->submitQuery();
    // The mock answers on the main queue once its delay passed (bounded: five seconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for the state to change instead of for a fixed time: each round runs what is queued
    // and then sleeps 10 ms. The loop also ends at the deadline, and then the assertion after it
    // reports the state that was reached.
    while (window->displayState() != SearchResultsViewController::DisplayState::results && std::chrono::steady_clock::now() < deadline) {
        pump(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(window->displayState(), SearchResultsViewController::DisplayState::results);
    // Both names contain "plan", and the scenario's single page holds these two hits, so two rows
    // are expected.
    EXPECT_EQ(window->table().model()->rowCount(), 2);

}

TEST(TestModeDrives, TheTabBarNamesTheScenariosDrivesAndFollowsADisconnectOnTheDrivesPage)
{
    offscreenApplication();
    auto scenario = scenarioWith({{"drivesScenario", twoDrives()}});
    // The one world is used from two sides: the tab bar asks it for the configured drives, and the
    // disconnect below goes through its connector. The test is about the first noticing what the
    // second did.
    auto world = DriveProviderMock::make(*scenario->drivesScenario());
    const auto& source = world;
    EXPECT_EQ(source->configuredDrives(), (std::vector<MainTabBarDrive>{{"Work", true}, {"Studio", true}}));
    // The tab bar counts them as configured drives.
    auto monitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
    {
        MainTabBarViewController view(std::make_shared<MainTabBarViewModel>(source, SyncStatusNotifierMock::create(monitor)));
        MainQueue::drain();
        auto* status = view.findChild<QLabel*>("MainTabBar-StatusButton");
        ASSERT_TRUE(status);
        EXPECT_EQ(status->text().toStdString(), monitor->statusInfo().statusDescription());
    }

    // A disconnect in the settings tab's world tells the source, which names the drive unmounted.
    int changes = 0;
    source->setOnChange([&changes] { ++changes; });
    std::shared_ptr<Drive> studio;
    // Takes the drive object from the world's own list, since that is what the connector is then
    // asked to disconnect. An item may come without a drive, so the pointer is checked before its
    // name is read.
    world->drivesProvider()->load({10, 0}, [&studio](const auto& sections, const auto&) {
        for (const auto& section : sections)
            for (const auto& item : section)
                if (item.drive && item.drive->driveName == "Studio")
                    studio = item.drive;
    });
    ASSERT_TRUE(studio);
    world->connector()->disconnect(studio, false, false, [](bool, std::optional<Error>) {});
    pump(3);
    EXPECT_GE(changes, 1);
    // A disconnect does not remove the drive: Studio keeps its place in the list and only its flag
    // changes from true to false.
    EXPECT_EQ(source->configuredDrives(), (std::vector<MainTabBarDrive>{{"Work", true}, {"Studio", false}}));
}

TEST(TestModeDrives, TheSearchWindowsDrivesAreTheWorldsMountedOnesTheSameObjectsEachTime)
{
    offscreenApplication();
    auto scenario = scenarioWith({{"drivesScenario", twoDrives()}});
    auto world = DriveProviderMock::make(*scenario->drivesScenario());
    auto& source = *world;
    auto first = source.mountedDrives();
    ASSERT_EQ(first.size(), 2u);
    // Comparing vectors of shared pointers compares addresses, not drive contents, so this passes
    // only if both calls answer the very same objects in the same order.
    EXPECT_EQ(source.mountedDrives(), first) << "new objects each time: the search window's chosen location matches none";

    // The window's location face names the chosen drive.
    auto factory = SearchWindowsForTesting::windowFactory(scenario, [&source] { return source.mountedDrives(); }, {});
    auto window = factory();
    window->show();
    pump(3);
    auto* face = window->findChild<QLabel*>("DrivesDropdown-FaceName");
    ASSERT_TRUE(face);
    // Nothing was chosen in the window, so its location face shows the first of the two mounted
    // drives.
    EXPECT_EQ(face->text().toStdString(), "Work");

    world->connector()->disconnect(first[1], false, false, [](bool, std::optional<Error>) {});
    pump(3);
    // Here an unmounted drive drops out altogether, while the list of configured drives keeps it
    // with a false flag. The one that stays is still the object from the first call.
    EXPECT_EQ(source.mountedDrives(), std::vector<std::shared_ptr<Drive>>{first[0]});
}

TEST(TestModeDrives, AScenarioWithoutDrivesLeavesTheTabBarWithNone)
{
    offscreenApplication();
    // No sub-scenario is replaced, so this also pins down that the default scenario comes without
    // drives.
    auto scenario = Scenario::defaultScenario();
    auto source = DriveProviderMock::make(*scenario->drivesScenario());
    EXPECT_TRUE(source->configuredDrives().empty());
    auto monitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
    MainTabBarViewController view(std::make_shared<MainTabBarViewModel>(source, SyncStatusNotifierMock::create(monitor)));
    MainQueue::drain();
    auto* status = view.findChild<QLabel*>("MainTabBar-StatusButton");
    ASSERT_TRUE(status);
    // The scenario's connection status is still there, but without any drives the bar shows this
    // text in its place.
    EXPECT_EQ(status->text().toStdString(), "No drives added");
}

TEST(TestModeRecents, ARecentFileOpensOrIsMissingAsTheScenariosCoEditingSays)
{
    struct Case {
        const char* name;
        nlohmann::json collaboration;
        bool opens;
    };
    // The third case replaces the sub-scenario with an empty object, which must act like
    // co-editing switched off: the file is reported missing.
    const Case cases[] = {{"enabled", {{"enabled", true}}, true},
                          {"disabled", {{"enabled", false}}, false},
                          {"the default scenario's", nlohmann::json::object(), false}};
    auto work = Drive::decodeFrom(drive("Work", "UUID-1", true));
    ASSERT_TRUE(work);
    // The entry's path is relative to the drive, and its drive carries the mount point; the two
    // are joined when the file is opened.
    auto entry = RecentsEntry::cloudFile("/Plans/Launch plan.docx", std::nullopt, RecentsEntry::Clock::now(), *work);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto scenario = scenarioWith({{"collaborationScenario", test.collaboration}});
        auto handler = std::make_shared<RecordingOfficeHandler>();
        auto manager = std::make_shared<OpenFileManager>(std::make_shared<MemorySettings>(), std::make_shared<ApplicationsProvider>(""), nullptr);
        // The manager gets this one handler, so a .docx can reach nothing but the recorder.
        manager->appendHandler(handler);
        // Refers to the handler's own list and is no copy, so paths noted later are seen through
        // it.
        const auto& opened = handler->paths;
        std::vector<std::string> alerts;
        int finished = 0;
        RecentsViewModel::Collaborators collaborators;
        collaborators.fileSystemInteractor = std::make_shared<FileSystemInteractorMock>(*scenario, manager);
        collaborators.connectionMonitor = ConnectionMonitorMock::create(*scenario, DispatchQueue::main());
        collaborators.flow.showErrorAlert = [&alerts](const std::string& text) { alerts.push_back(text); };
        collaborators.flow.finish = [&finished] { ++finished; };
        // The model's background work is put on the main queue, so draining that queue in the test
        // runs it on this thread and no waiting is needed.
        collaborators.workQueue = DispatchQueue::main();
        auto model = RecentsViewModel::create(std::move(collaborators));
        model->open(entry, 0);
        MainQueue::drain();
        MainQueue::drain();
        if (test.opens) {
            // As a double-clicked document: the local path under the drive's mount point.
            EXPECT_EQ(opened, std::vector<std::string>{"/home/ann/Orvane/Work/Plans/Launch plan.docx"});
            // Opening ends the window's flow exactly once. In the other branch the user gets the
            // alert in place of an opened file.
            EXPECT_EQ(finished, 1);
            EXPECT_TRUE(alerts.empty());
        } else {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(alerts, std::vector<std::string>{GenericStrings::noSuchFile()});
        }
    }
}

TEST(TestModeRecents, AsThePagesFolderOpenerTheFileSystemMockOpensNoDriveAndShowsAFolderAsItOpensAFile)
{
    offscreenApplication();
    auto work = Drive::decodeFrom(drive("Work", "UUID-1", true));
    ASSERT_TRUE(work);
    auto scenario = scenarioWith({{"collaborationScenario", {{"enabled", true}}}});
    auto handler = std::make_shared<RecordingOfficeHandler>();
    auto manager = std::make_shared<OpenFileManager>(std::make_shared<MemorySettings>(), std::make_shared<ApplicationsProvider>(""), nullptr);
    manager->appendHandler(handler);
    // Held through the interface the settings pages use, so the calls below take the same route as
    // theirs.
    std::shared_ptr<DriveFolderOpening> opener = std::make_shared<FileSystemInteractorMock>(*scenario, manager);
    int completions = 0;
    // Both calls share one counter, so the zero expected below covers the two completions
    // together.
    opener->openDrive(**work, [&completions](bool) { ++completions; });
    opener->showInFinder("/Plans/Launch plan.docx", **work, [&completions](bool) { ++completions; });
    MainQueue::drain();
    MainQueue::drain();
    // Only the second call leaves a path. It is the mount point followed by the drive path, the
    // same result as for opening a recent file.
    EXPECT_EQ(handler->paths, std::vector<std::string>{"/home/ann/Orvane/Work/Plans/Launch plan.docx"}) << "the shown folder only";
    EXPECT_EQ(completions, 0) << "nothing opened: the window stays";
}

TEST(TestModeDrivesWorld, EachDrivesUnsyncedCountComesFromItsPendingUploadsElseTheCommonCount)
{
    auto scenarioDrives = twoDrives();
    scenarioDrives["unsyncedFiles"] = 2;
    // UUID-1 has no number of its own and falls back to the common 2, while UUID-2 gets its 7.
    // UUID-9 belongs to no drive of the scenario, and its entry must not disturb the other two.
    scenarioDrives["pendingUploads"] = {{"UUID-2", 7}, {"UUID-9", 1}};
    auto world = DriveProviderMock::make(scenarioDrives);
    auto counter = world->unsyncedFilesCounter();
    struct Case {
        const char* uuid;
        std::int64_t count;
    };
    for (const auto& test : {Case{"UUID-1", 2}, Case{"UUID-2", 7}}) {
        SCOPED_TRACE(test.uuid);
        // Made afresh with another name and mount point than the scenario's drive, so the count
        // has to be found by the UUID.
        auto drive = Drive::make("D", test.uuid, "/m", "", "ann", "a.test", "a.test", "dev", "", std::nullopt);
        EXPECT_EQ(counter->numberOfUnsyncedFiles(*drive), test.count);
    }
}

TEST(TestModeDrivesWorld, ValuesOfAnotherKindRejectTheSubScenarioInsteadOfEndingTheApplication)
{
    auto scenarioDrives = twoDrives();
    // From here on values are spoiled one by one: text for a number, a number for a flag, text for
    // a delay, a negative delay, text for a count, and a pending drive with a numeric ID and a
    // null domain.
    scenarioDrives["unsyncedFiles"] = "many";
    scenarioDrives["shouldForceEject"] = 1;
    scenarioDrives["connectingDelay"] = "soon";
    scenarioDrives["disconnectingDelay"] = -4;
    scenarioDrives["pendingUploads"] = {{"UUID-1", "three"}};
    scenarioDrives["pendingDrives"] = {{{"driveID", 4}, {"driveName", "Later"}, {"domain", nullptr}}};
    // The drive name is valid but the path, size and state are of the wrong kind, so a folder that
    // showed up here would mean the entry had been taken in part.
    nlohmann::json folders = {{"offlineFolders", {{{"driveName", "Work"}, {"path", 12}, {"size", "big"}, {"state", "synced"}}}}};
    std::shared_ptr<DriveProviderMock> world;
    ASSERT_NO_THROW(world = DriveProviderMock::make(scenarioDrives));
    // Each sub-scenario is rejected as a whole: the world is the default one, without drives or folders.
    auto work = Drive::decodeFrom(drive("Work", "UUID-1", true));
    ASSERT_TRUE(work);
    // The drive asked about is in the rejected document, but its count is the default 0, which
    // shows that the document's valid parts were dropped along with the bad ones.
    EXPECT_EQ(world->unsyncedFilesCounter()->numberOfUnsyncedFiles(**work), 0);
    std::vector<DrivesListItem> items;
    // An empty list still comes as one section, which is why front() can be called on the answer.
    // The same holds for the folders below.
    world->drivesProvider()->load({10, 0}, [&items](const auto& sections, const auto&) { items = sections.front(); });
    EXPECT_TRUE(items.empty());
    std::vector<OfflineFoldersEntry> entries;
    std::shared_ptr<OfflineFoldersProviderMock> offline;
    ASSERT_NO_THROW(offline = OfflineFoldersProviderMock::make(folders, world->drives(false)));
    offline->load({10, 0}, [&entries](const auto& sections, const auto&) { entries = sections.front(); });
    EXPECT_TRUE(entries.empty());
    // In a test scenario document each of these values rejects the whole document.
    for (const char* key : {"unsyncedFiles", "shouldForceEject", "connectingDelay", "pendingUploads", "pendingDrives"}) {
        const auto& value = scenarioDrives[key];
        auto document = nlohmann::json::parse(Scenario::defaultScenario()->encode().dump());
        // Each round starts again from valid drives and spoils one key, so a rejection can be put
        // down to that key and not to one left over from an earlier round.
        document["drivesScenario"] = twoDrives();
        document["drivesScenario"][key] = value;
        EXPECT_FALSE(Scenario::decode(document.dump())) << key;
    }
    // The drives stay at their default here, so the malformed folders alone must cause the
    // rejection.
    auto document = nlohmann::json::parse(Scenario::defaultScenario()->encode().dump());
    document["offlineFoldersScenario"] = folders;
    EXPECT_FALSE(Scenario::decode(document.dump()));
}

TEST(TestModeDrivesWorld, AConnectCompletesOnlyAfterTheScenariosDelay)
{
    auto scenarioDrives = twoDrives();
    // Work, the first drive, starts unmounted so that there is something to connect. The change is
    // made in this test's own copy.
    scenarioDrives["drives"][0]["mountStatus"] = false;
    scenarioDrives["connectingDelay"] = 0.3;
    auto world = DriveProviderMock::make(scenarioDrives);
    std::shared_ptr<Drive> work;
    // The drive object itself is kept, because the test later reads the mount flag from it and
    // expects the connector to have changed this same object.
    world->drivesProvider()->load({10, 0}, [&work](const auto& sections, const auto&) { work = sections.front().front().drive; });
    ASSERT_TRUE(work);
    bool completed = false;
    // Stores the success value and not just the fact of an answer, so a connect that fails leaves
    // the flag false and the wait below runs into its limit.
    world->connector()->connect(work, [&completed](bool success, std::optional<Error>) { completed = success; });
    // Draining right away runs whatever is already due. A connector that ignored the delay of 0.3
    // seconds would have completed by the next line.
    MainQueue::drain();
    EXPECT_FALSE(completed) << "the delay had not passed";
    EXPECT_FALSE(work->mountStatus);
    // The ten seconds are only an upper limit: the wait ends as soon as the flag is set, soon
    // after the scenario's 0.3 seconds.
    ASSERT_TRUE(MainQueue::runUntil([&completed] { return completed; }, std::chrono::seconds(10)));
    EXPECT_TRUE(work->mountStatus);
}

TEST(TestModeIntegrations, EachKindOffersItsThreeAppsAndTheScenarioMayLeaveTheDefaultsOut)
{
    struct Case {
        const char* name;
        bool defaults;
        std::vector<std::string> paths;
        std::vector<std::string> texts;
    };
    // The first path decides the kind, and letter case does not count: "Deck.PPTX" gives the
    // presentation apps although a spreadsheet follows. A macro spreadsheet, plain text and an
    // empty list of paths offer nothing.
    const Case cases[] = {
        {"presentation in capitals first", true, {"/a/Deck.PPTX", "/a/Sheet.xlsx"}, {"Microsoft PowerPoint", "Microsoft PowerPoint Online", "Google Docs"}},
        {"macro spreadsheet", true, {"/a/Macros.xlsm"}, {}},
        {"plain text", true, {"/a/notes.txt"}, {}},
        {"no path", true, {}, {}},
        {"word processing without defaults", false, {"/a/Plan.docx"}, {"Microsoft Word", "Google Docs"}},
    };
    auto drive = Drive::make("Work", "UUID-1", "/home/ann/Orvane/Work", "", "ann", "a.test", "a.test", "dev", "", std::nullopt);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        IntegrationsProviderMock mock(scenarioWith(
            {{"collaborationScenario", {{"enabled", true}, {"locks", nlohmann::json::object()}, {"defaultApplication", test.defaults}}}}));
        std::vector<std::string> texts;
        for (const auto& integration : mock.integrationsForDrive(*drive, test.paths))
            texts.push_back(integration.text());
        EXPECT_EQ(texts, test.texts);
        // Asked without paths, the mock answers for all kinds at once: nine integrations with the
        // default choices, six when the scenario leaves them out. An empty list of paths is a
        // different question and gives none.
        EXPECT_EQ(mock.integrationsForDrive(*drive).size(), test.defaults ? 9u : 6u);
    }
}

TEST(TestModeIntegrations, AFileIdIsTheRecentEntrysAtTheDrivesMountPointLetterCaseCounting)
{
    // The recent entry holds the full local path, while the lookups below use paths relative to
    // the drive.
    const nlohmann::json entry = {{"path", "/home/ann/Orvane/Work/Plans/Plan.docx"}, {"entryId", "entry-7"}, {"modifiedAt", 1797603000},
                                  {"drive", drive("Work", "UUID-1", true)},            {"source", {{"base", "cloud"}}}};
    auto scenario = scenarioWith({{"recentsScenario", {{"entries", {entry}}, {"requireDrives", false}}}});
    IntegrationsProviderMock mock(scenario);
    // This mount point ends in a slash, unlike the one in the entry's drive, so joining it to
    // "/Plans/Plan.docx" must not leave a double slash. The path without its leading slash has to
    // lead to the same file.
    auto drive = Drive::make("Work", "UUID-1", "/home/ann/Orvane/Work/", "", "ann", "a.test", "a.test", "dev", "", std::nullopt);
    EXPECT_EQ(mock.fileIdForPath("/Plans/Plan.docx", *drive), std::optional<std::string>("entry-7"));
    EXPECT_EQ(mock.fileIdForPath("Plans/Plan.docx", *drive), std::optional<std::string>("entry-7"));
    // The same letters in another case are another file, so there is no ID, just as for a file
    // that is not among the recents.
    EXPECT_EQ(mock.fileIdForPath("/plans/plan.docx", *drive), std::nullopt);
    EXPECT_EQ(mock.fileIdForPath("/Plans/Other.docx", *drive), std::nullopt);
}

TEST(TestModeIntegrations, TheDrivesCoEditingOptionsOfferTheMocksAppsWithItsDefault)
{
    // The preferences live in memory and start from their defaults, so no stored choice of the
    // user can decide which app is the default.
    auto store = std::make_shared<DKUserPreferences>(std::make_shared<DKUserPreferencesInMemoryStorage>(DKUserPreferences::defaultPreferences()), nullptr);
    auto updater = std::make_shared<OVPreferencesUpdater>(nullptr, nullptr, store, nullptr);
    auto drive = Drive::make("Work", "UUID-1", "/home/ann/Orvane/Work", "", "ann", "a.test", "a.test", "dev", "", std::nullopt);
    for (bool defaults : {true, false}) {
        SCOPED_TRACE(defaults ? "with defaults" : "without defaults");
        auto mock = std::make_shared<IntegrationsProviderMock>(scenarioWith(
            {{"collaborationScenario", {{"enabled", true}, {"locks", nlohmann::json::object()}, {"defaultApplication", defaults}}}}));
        // The function holds the mock by shared pointer and asks it without paths, so the options
        // get the integrations of all kinds.
        CollaborationPreferencesViewModel options(updater, [mock](const Drive& owner) { return mock->integrationsForDrive(owner); }, *drive);
        // A set folds the integrations of the different kinds that share an app into one ID each;
        // that is how nine or six of them come down to three.
        std::set<std::string> apps;
        for (const auto& integration : options.integrations())
            apps.insert(integration.appId());
        EXPECT_EQ(apps, (std::set<std::string>{"mscollabdesktop", "mswopi", "gdoc"}));
        // With the scenario's default choices one app is the drive's default; without them the user chooses.
        EXPECT_EQ(options.defaultIntegration().has_value(), defaults);
        // The default is looked into only in the round that has one, since reading an empty
        // optional would be undefined.
        if (defaults) {
            EXPECT_TRUE(options.defaultIntegration()->collaborationDefault());
        }
    }
}

TEST(TestModeLocks, AFileIsLockedByTheScenariosOwnerAtItsFullPathLetterCaseCounting)
{
    auto scenario = scenarioWith(
        {{"collaborationScenario",
          {{"enabled", true},
           {"defaultApplication", true},
           {"locks",
            {{"/home/ann/Orvane/Work/Plans/Plan.docx", {{"owner", {{"id", "u7"}, {"firstName", "Raj"}, {"lastName", "Patel"}}}}}}}}}});
    // The lock's key is the full path, while a fetch gives the drive and the path on it.
    // "/home/ann/Orvane/Work" joined with "/Plans/Plan.docx" gives the key.
    LockStatusFetcherMock mock(*scenario);
    auto work = Drive::make("Work", "UUID-1", "/home/ann/Orvane/Work", "", "ann", "a.test", "a.test", "dev", "", std::nullopt);
    struct Case {
        const char* path;
        std::optional<std::string> owner;
    };
    // The first path is locked, the second differs from it in letter case alone, and the third has
    // no lock. The last two must both come back without an owner.
    for (const auto& test : {Case{"/Plans/Plan.docx", "Raj"}, Case{"/plans/plan.docx", std::nullopt}, Case{"/Other.docx", std::nullopt}}) {
        SCOPED_TRACE(test.path);
        bool answered = false;
        mock.fetchFileLockFor(*work, test.path, [&](std::optional<OVRemoteFileLock> lock, std::optional<Error> error) {
            answered = true;
            // A file that isn't locked is an ordinary answer without a lock, not an error.
            EXPECT_FALSE(error);
            // Turns the answer into an optional first name, where no lock and a lock without an
            // owner both become an empty one. The order of the checks matters: the owner is read
            // only once the lock is known to be there.
            EXPECT_EQ(lock && lock->owner() ? std::optional(lock->owner()->firstName) : std::nullopt, test.owner);
        });
        // Checked in each round, because the expectations inside the callback would be skipped
        // without notice if it were never called.
        EXPECT_TRUE(answered) << "answered before returning";
    }
}

namespace {

// A cloud configuration that lets the localization be reset or not, and tells an observer at once.
class LocalizationConfiguration final : public DKCloudConfigurationUpdatesNotifierProtocol,
                                        public std::enable_shared_from_this<LocalizationConfiguration> {
public:
    explicit LocalizationConfiguration(bool canReset) : m_canReset(canReset) {}
    // Tells the observer during the call and keeps nothing, so no later update follows.
    // shared_from_this needs the object to be held by a shared pointer already, otherwise it
    // throws; the test makes it with make_shared for that reason.
    void registerObserver(const std::weak_ptr<DKCloudConfigurationUpdatesObserver>& observer) override
    {
        // An observer that is already gone is passed over.
        if (auto shown = observer.lock())
            shown->cloudConfigurationUpdated(shared_from_this());
    }
    bool isLocalizationEnabled() override { return true; }
    bool canMarkFoldersForOfflineAccess() override { return false; }
    // The one answer that differs between the test's configurations; the others are fixed, so a
    // different outcome has to come from this one.
    bool canResetLocalization() override { return m_canReset; }
    bool isVortiqAvailableForDrive(const Drive&) override { return false; }
    bool isConnectedFoldersEnabledForDrive(const Drive&) override { return true; }
    Seconds localReadEventPeriodForDrive(const Drive&) override { return Seconds(0); }
    std::optional<double> syncSizeLimitForDrive(const Drive&) override { return std::nullopt; }
    DKCloudConfigurationSyncSizePolicy syncSizePolicyForDrive(const Drive&) override { return DKCloudConfigurationSyncSizePolicy::allow; }
    std::optional<std::string> connectivityCheckTroubleshootApiEndpointForDrive(const Drive&) override { return std::nullopt; }
    std::optional<std::string> connectivityCheckTroubleshootIPForDrive(const Drive&) override { return std::nullopt; }
    std::optional<std::string> connectivityCheckTroubleshootPublicDomainForDrive(const Drive&) override { return std::nullopt; }

private:
    const bool m_canReset;
};

}  // namespace

TEST(SettingsTabCloudConfiguration, AnUpdateThatLetsTheLocalizationBeResetSetsEnglishBeforeAnyTabIsLoaded)
{
    offscreenApplication();
    // The starting language is not English, so that a reset to English can be seen and its absence
    // too.
    const Language german{"Deutsch", "de", "de_DE"};
    struct Case {
        const char* name;
        // A function and not a ready object, so each configuration is made in its own round, just
        // before the pages observe it.
        std::function<std::shared_ptr<DKCloudConfigurationUpdatesNotifierProtocol>()> configuration;
        Language language;
    };
    const Case cases[] = {
        {"the test harness's cloud configuration", [] { return CloudConfigurationUpdatesNotifierMock::create(*Scenario::defaultScenario()); },
         Language::english()},
        {"a configuration that lets it be reset", [] { return std::make_shared<LocalizationConfiguration>(true); }, Language::english()},
        {"a configuration that does not", [] { return std::make_shared<LocalizationConfiguration>(false); }, german},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto language = std::make_shared<InMemoryLanguageSettings>(german);
        // Nothing but the language settings is filled in, and no settings window is made: the
        // reset has to work before there is a window.
        AppSettingsPages::Parts parts;
        parts.languageSettings = language;
        auto pages = AppSettingsPages::create(std::move(parts));
        pages->observeCloudConfiguration(c.configuration());
        EXPECT_EQ(language->currentLanguage(), c.language) << "at once, on the notifier's call";
        // Checked a second time after the queue has run, so that a queued block which changed the
        // language late, or changed it back, would be caught.
        MainQueue::drain();
        EXPECT_EQ(language->currentLanguage(), c.language);
    }
}
