// What the scenario alone decides in the test harness's windows (offscreen): the run's one onboarding-tips
// store behind the drives page's tip; the settings tab's pages over the scenario's drives, offline
// folders, preferences and connection; the search window over the scenario's answers for its mounted
// drives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "App/Settings/AppSettingsPages.h"
#include "App/TestHarness/CloudConfigurationUpdatesNotifierMock.h"
#include "App/TestHarness/ConnectionMonitorMock.h"
#include "App/TestHarness/ScenarioSettingsPages.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/UIKit/TestHarness/OVTestScenario.h"
#include "Components/UIKit/TestHarness/OnboardingScenarios.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/Alerts/DialogAlertDisplay.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Settings/Drives/DrivesSettingsTestWindows.h"
#include "UI/Settings/Drives/DrivesViewController.h"
#include "UI/Settings/OfflineFolders/ManageOfflineFoldersViewController.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Search/SearchResultsViewController.h"
#include "UI/Search/SearchWindowsForTesting.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "OrvaneHarnessWalksTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The default scenario with the given sub-scenarios.
std::shared_ptr<const OVTestScenario> scenarioWith(const nlohmann::json& subScenarios)
{
    nlohmann::json document = OVTestScenario::defaultScenario()->encode();
    for (const auto& [key, value] : subScenarios.items())
        document[key] = value;
    auto scenario = OVTestScenario::decode(document.dump());
    EXPECT_TRUE(scenario) << scenario.error().description();
    return scenario ? *scenario : OVTestScenario::defaultScenario();
}

nlohmann::json drive(const std::string& name, const std::string& uuid, bool mounted)
{
    return {{"driveName", name},          {"driveUUID", uuid},          {"mountPoint", "/home/ann/Orvane/" + name},
            {"offlinePath", "some/path"}, {"deviceID", "DEV-" + uuid},  {"mountStatus", mounted},
            {"cloudStartPath", ""},       {"username", "ann.lee"},      {"domainURLString", "acme.orvane.com"},
            {"actualDomainURLString", "acme.orvane.com"}};
}

const nlohmann::json& twoDrives()
{
    static const nlohmann::json scenario = {{"drives", {drive("Work", "UUID-1", true), drive("Studio", "UUID-2", true)}},
                                            {"pendingDrives", nlohmann::json::array()},
                                            {"unsyncedFiles", 0},
                                            {"shouldForceEject", false},
                                            {"hosts", {{"UUID-2", {"nas.studio.local"}}}}};
    return scenario;
}

void pump(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        MainQueue::drain();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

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
    for (auto* widget : window.findChildren<QWidget*>())
        if (auto* page = dynamic_cast<Widget*>(widget))
            return page;
    return nullptr;
}

QWidget* waitForTip()
{
    for (int turn = 0; turn < 50 && !shownTopLevel(OnboardingTipViewController::kPopoverIdentifier); ++turn)
        pump(1);
    return shownTopLevel(OnboardingTipViewController::kPopoverIdentifier);
}

}  // namespace

TEST(TestModeTips, TheScenariosTipShowsOnTheDrivesPageAndItsAnswerStaysInTheRunsStore)
{
    application();
    auto scenario = scenarioWith(
        {{"drivesScenario", twoDrives()}, {"onboardingTipScenario", {{"enabledTips", {"openDriveConfigurationCollaborationTip"}}}}});
    auto tips = OnboardingScenarios::makeTipsStorage(*scenario);
    {
        DrivesSettingsTestWindows windows(scenario->subScenario("drivesScenario"), scenario->subScenario("offlineFoldersScenario"),
                                          std::make_shared<DialogAlertDisplay>(), true, tips);
        windows.show(DrivesSettingsTestWindows::Page::drives);
        auto* popover = waitForTip();
        ASSERT_TRUE(popover) << "the scenario's tip did not show";
        EXPECT_EQ(popover->findChild<QLabel*>("OnboardingTip-Title")->text().toStdString(), "Change co-editing defaults in Configuration");
        popover->findChild<QPushButton*>("OnboardingTip-DismissButton")->click();
        pump(5);
        EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
    }
    // "Got it" settles this tip and the tab bar's in the one store the run's other windows ask.
    EXPECT_EQ(tips->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);
    EXPECT_EQ(tips->tipState("openDrivesCollaborationTip"), OnboardingTipState::done);

    // Another drives page of the same run offers it no more.
    DrivesSettingsTestWindows again(scenario->subScenario("drivesScenario"), scenario->subScenario("offlineFoldersScenario"),
                                    std::make_shared<DialogAlertDisplay>(), true, tips);
    again.show(DrivesSettingsTestWindows::Page::drives);
    pump(20);
    EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
}

TEST(TestModeTips, AScenarioWithoutTipsShowsNoneWhateverTheTipsOwnDefault)
{
    application();
    auto scenario = scenarioWith({{"drivesScenario", twoDrives()}});
    DrivesSettingsTestWindows windows(scenario->subScenario("drivesScenario"), scenario->subScenario("offlineFoldersScenario"),
                                      std::make_shared<DialogAlertDisplay>(), true, OnboardingScenarios::makeTipsStorage(*scenario));
    windows.show(DrivesSettingsTestWindows::Page::drives);
    pump(20);
    EXPECT_FALSE(shownTopLevel(OnboardingTipViewController::kPopoverIdentifier));
}

namespace {

nlohmann::json statusInfo(bool syncDisabled)
{
    return {{"syncing", false}, {"syncDisabled", syncDisabled}, {"syncError", 0},  {"allSkippedFiles", 0},      {"newSkippedFiles", 0},
            {"uploading", 0},   {"remainingBytes", 0},         {"connected", true}, {"limitedAccess", false}};
}

// The settings tab as test mode makes it, over the scenario and its mocks.
struct ScenarioSettingsTab {
    explicit ScenarioSettingsTab(std::shared_ptr<const OVTestScenario> made)
        : scenario(std::move(made)),
          monitor(ConnectionMonitorMock::create(*scenario, DispatchQueue::main())),
          pages(ScenarioSettingsPages::make(*scenario, {monitor, CloudConfigurationUpdatesNotifierMock::create(*scenario), nullptr,
                                                        std::make_shared<DialogAlertDisplay>(), {}}))
    {
        MainQueue::drain();
        window.reset(pages->makeSettingsWindow(nullptr));
        window->resize(455, 576);
        window->show();
        pump(10);
    }
    DrivesViewController* drivesPage() const { return findPage<DrivesViewController>(*window); }

    std::shared_ptr<const OVTestScenario> scenario;
    std::shared_ptr<ConnectionMonitorMock> monitor;
    std::shared_ptr<AppSettingsPages> pages;
    std::unique_ptr<SettingsWindow> window;
};

}  // namespace

TEST(TestModeSettingsTab, ListsTheScenariosDrivesAndOfflineFolders)
{
    application();
    auto tab = ScenarioSettingsTab(scenarioWith(
        {{"drivesScenario", twoDrives()},
         {"offlineFoldersScenario",
          {{"offlineFolders", {{{"driveName", "Work"}, {"path", "/Reports/2026"}, {"size", 0}, {"state", 0}}}}}}}));
    auto* drives = tab.drivesPage();
    ASSERT_TRUE(drives) << "no Drives page";
    std::vector<std::string> names;
    for (const auto& item : drives->items())
        if (item.drive)
            names.push_back(item.drive->driveName);
    EXPECT_EQ(names, (std::vector<std::string>{"Work", "Studio"}));

    // The cloud-configuration mock lets folders be marked for offline access: the page is listed.
    tab.window->showPage(SettingsWindow::Page::offlineFolders);
    pump(10);
    auto* folders = findPage<ManageOfflineFoldersViewController>(*tab.window);
    ASSERT_TRUE(folders) << "no Offline folders page";
    ASSERT_EQ(folders->entries().size(), 1u);
    EXPECT_EQ(folders->entries().front().subscribedPath().path(), "/Reports/2026");
    EXPECT_TRUE(tab.pages->offlineFoldersAllowed());
}

TEST(TestModeSettingsTab, TheScenariosSyncSwitchReachesTheDrivesPage)
{
    application();
    auto tab = ScenarioSettingsTab(scenarioWith({{"drivesScenario", twoDrives()},
                                                 {"statusScenario", {{"statusInfo", statusInfo(true)}, {"unstableConnection", false}}}}));
    auto* drives = tab.drivesPage();
    ASSERT_TRUE(drives && !drives->items().empty());
    QAction* remove = nullptr;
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
    EXPECT_EQ(drives->items().size(), 2u) << "nothing removed while sync is off";
}

TEST(TestModeSearch, TheWindowListsTheScenariosHitsOnItsMountedDrive)
{
    application();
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
    auto factory = SearchWindowsForTesting::windowFactory(scenario, [drive = *drive] { return std::vector<std::shared_ptr<Drive>>{drive}; },
                                                          {[] { return true; }, [] { return true; }});
    auto window = factory();
    window->show();
    window->updateQuery("plan");
    window->submitQuery();
    for (int turn = 0; turn < 200 && window->displayState() != SearchResultsViewController::DisplayState::results; ++turn)
        pump(1);
    ASSERT_EQ(window->displayState(), SearchResultsViewController::DisplayState::results);
    EXPECT_EQ(window->table().model()->rowCount(), 2);

}
