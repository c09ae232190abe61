// The settings tab's flow offscreen over real preferences: the order in which it builds its pages, that it
// keeps them while it lives (however often the tabs are listed again), that offline-folders changes before
// the tabs are loaded touch no tab, and that a page's request for the drives waits for the shown page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QToolButton>

#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Main/Flows/PreferencesTabBarWireframe.h"
#include "UI/Settings/HelpViewController.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "UI/Settings/PreferencesViewController.h"
#include "UI/Settings/SettingsPageItem.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"
#include "tests/UI/Widgets/RecordingContainer.h"

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "OrvanePreferencesTabBarFlowTests";
    static char* argv[] = {name, nullptr};
    if (!qApp) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
}

// A flow whose Drives and offline-folders pages come from recording makers; the drives page may keep the
// user (its leave answer waits in `pendingLeave`).
class PreferencesTabBarFlow : public testing::Test {
protected:
    PreferencesTabBarFlow()
    {
        ensureApplication();
        auto drivesPage = [this](QWidget* parent) {
            built.push_back("drives");
            preferencesExistedBeforeDrives = flow && flow->preferencesPage() != nullptr;
            auto* page = new QWidget(parent);
            page->setObjectName("RecordedDrives");
            return SettingsPageItem::wrap(page, "Drives", [this](std::function<void(bool)> completion) { pendingLeave = std::move(completion); });
        };
        auto offlinePage = [this](QWidget* parent) {
            built.push_back("offline");
            auto* page = new QWidget(parent);
            page->setObjectName("RecordedOffline");
            return SettingsPageItem::wrap(page, "Manage offline folders");
        };
        flow = std::make_shared<PreferencesTabBarFlowController>(
            PreferencesTabBarFlowController::Dependencies{
                PreferencesDependencies(world.updater, world.languageSettings), nullptr, {}, {},
                std::make_shared<OVURLOpener>([](const std::string&) { return true; }, DispatchQueue::global()), [] { return false; }, world.updater, nullptr,
                {}, HelpAddresses{}},
            drivesPage, offlinePage);
        tabBar = PreferencesTabBarWireframe().instantiator().instantiate<PreferencesTabBarViewController>(nullptr);
        container = std::make_unique<RecordingContainer>(tabBar.get());
        flow->setRootUIContainer(container.get());
    }
    ~PreferencesTabBarFlow() override
    {
        tabBar.reset();
        MainQueue::drain();
    }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> found;
        for (int index = 0;; ++index) {
            auto* button = tabBar->findChild<QToolButton*>(QString::fromStdString("PreferencesTabBar-Tab-" + std::to_string(index)));
            if (!button || button->isHidden())
                return found;
            found.push_back(button->text().toStdString());
        }
    }

    PreferencesWorld world;
    std::vector<std::string> built;
    bool preferencesExistedBeforeDrives = false;
    std::function<void(bool)> pendingLeave;
    std::shared_ptr<PreferencesTabBarFlowController> flow;
    std::unique_ptr<PreferencesTabBarViewController> tabBar;
    std::unique_ptr<RecordingContainer> container;
};

}  // namespace

// Loading the tabs builds the drives page first, lists Drives, Preferences, Help with Drives shown, and
// makes the tab bar the flow's screen; the tab bar's flow delegate is the flow.
TEST_F(PreferencesTabBarFlow, LoadingTheTabsBuildsTheDrivesPageFirstAndShowsIt)
{
    EXPECT_FALSE(flow->isPreferencesLoaded());
    tabBar->setFlowDelegate(flow);
    EXPECT_TRUE(flow->isPreferencesLoaded());
    EXPECT_EQ(built, std::vector<std::string>{"drives"});
    EXPECT_FALSE(preferencesExistedBeforeDrives) << "the drives page is built before the others";
    EXPECT_EQ(titles(), (std::vector<std::string>{"Drives", "Preferences", "Help"}));
    EXPECT_EQ(tabBar->currentWidget(), flow->drivesPage());
    EXPECT_EQ(flow->rootViewController(), tabBar.get());
    EXPECT_EQ(tabBar->flowDelegate().lock(), flow);
    ASSERT_TRUE(flow->preferencesPage() && flow->helpPage());
    EXPECT_EQ(flow->preferencesPage()->parentWidget()->parentWidget(), tabBar.get()) << "the pages are the tab bar's";
}

// The pages are built once and kept while the flow lives: listing the tabs again, and taking the
// offline-folders page out and back, reuse the same widgets.
TEST_F(PreferencesTabBarFlow, ThePagesAreBuiltOnceAndKeptAsLongAsTheFlowLives)
{
    tabBar->setFlowDelegate(flow);
    QPointer<QWidget> drives = flow->drivesPage();
    QPointer<QWidget> preferences = flow->preferencesPage();
    QPointer<QWidget> help = flow->helpPage();
    flow->setOfflineFoldersAllowed(true);
    QPointer<QWidget> offline = flow->offlineFoldersPage();
    ASSERT_TRUE(offline);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Drives", "Manage offline folders", "Preferences", "Help"}));
    flow->setOfflineFoldersAllowed(false);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Drives", "Preferences", "Help"}));
    flow->setOfflineFoldersAllowed(true);
    flow->loadTabs(*tabBar);
    EXPECT_EQ(built, (std::vector<std::string>{"drives", "offline"})) << "each page is built once";
    EXPECT_TRUE(drives && preferences && help && offline);
    EXPECT_EQ(flow->drivesPage(), drives.data());
    EXPECT_EQ(flow->offlineFoldersPage(), offline.data());
    EXPECT_EQ(static_cast<QWidget*>(flow->preferencesPage()), preferences.data());
    EXPECT_EQ(static_cast<QWidget*>(flow->helpPage()), help.data());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Drives", "Manage offline folders", "Preferences", "Help"}));
}

// An offline-folders change that comes before the tabs are loaded builds and lists nothing; the tabs,
// once loaded, follow it.
TEST_F(PreferencesTabBarFlow, AnOfflineFoldersChangeBeforeTheTabsAreLoadedTouchesNoTab)
{
    flow->setOfflineFoldersAllowed(true);
    EXPECT_TRUE(built.empty());
    EXPECT_FALSE(flow->offlineFoldersPage());
    EXPECT_TRUE(titles().empty());
    tabBar->setFlowDelegate(flow);
    EXPECT_EQ(built, (std::vector<std::string>{"drives", "offline"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Drives", "Manage offline folders", "Preferences", "Help"}));
}

// A page's request for the drives (the navigation delegate's showDrives) asks the shown page first and
// selects the drives page only when the shown page lets the user go; the skipped-files request is not
// the settings tab's and changes nothing.
TEST_F(PreferencesTabBarFlow, ShowingTheDrivesWaitsForTheShownPageToLetTheUserGo)
{
    tabBar->setFlowDelegate(flow);
    ASSERT_TRUE(flow->showPage(PreferencesTabBarFlowController::Page::help));
    pendingLeave(true);  // the drives page lets the user go to Help
    ASSERT_EQ(tabBar->currentWidget(), static_cast<QWidget*>(flow->helpPage()));
    pendingLeave = nullptr;
    NavigationFlowControllerDelegate& navigation = *flow;
    navigation.showSkippedFiles();
    EXPECT_EQ(tabBar->currentWidget(), static_cast<QWidget*>(flow->helpPage()));
    navigation.showDrives();  // Help without a form lets the user go at once
    EXPECT_EQ(tabBar->currentWidget(), flow->drivesPage());

    ASSERT_TRUE(flow->showPage(PreferencesTabBarFlowController::Page::preferences));
    ASSERT_TRUE(pendingLeave);
    pendingLeave(false);  // an open configure-drive sheet keeps the user on the drives page
    EXPECT_EQ(tabBar->currentWidget(), flow->drivesPage());
    EXPECT_FALSE(flow->showPage(PreferencesTabBarFlowController::Page::offlineFolders)) << "not listed";
}

// Once the tab bar is gone the flow shows nothing and answers that no page is listed.
TEST_F(PreferencesTabBarFlow, WithoutItsTabBarTheFlowShowsNothing)
{
    tabBar->setFlowDelegate(flow);
    tabBar.reset();
    EXPECT_EQ(flow->rootViewController(), nullptr);
    EXPECT_FALSE(flow->drivesPage()) << "the pages went with the tab bar";
    EXPECT_FALSE(flow->showPage(PreferencesTabBarFlowController::Page::drives));
    flow->showDrives();  // logged, nothing else
    flow->setOfflineFoldersAllowed(true);
    EXPECT_EQ(built, std::vector<std::string>{"drives"});
}
