// The main tab bar offscreen, found by name: two tabs switching the container, the status line showing
// the sync status as plain text, red in the error state, its hover action and rotation, the more menu's
// four items and the upgrade button.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/About/AboutViewController.h"
#include "UI/Main/About/AboutViewWindowController.h"
#include "UI/Main/Home/HomeViewController.h"
#include <QMenu>
#include <QMouseEvent>
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Components/UIKit/Updates/OVVersionUpdaterEngine.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Main/TabBar/MainTabBarButton.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/ConnectionMonitor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Main/Flows/AboutFlowController.h"
#include "UI/Main/Flows/MainTabBarFlowController.h"
#include "UI/Main/Flows/PreferencesTabBarFlowController.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"
#include "UI/Main/TabBar/StatusView.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/UI/Widgets/RecordingContainer.h"

using namespace std::chrono_literals;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "OrvaneUIMainWindowTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

class StaticDrives final : public MainTabBarDrivesSource {
public:
    explicit StaticDrives(std::vector<MainTabBarDrive> drives) : m_drives(std::move(drives)) {}
    std::vector<MainTabBarDrive> configuredDrives() const override { return m_drives; }
    void setOnChange(std::function<void()>) override {}

private:
    std::vector<MainTabBarDrive> m_drives;
};

TEST(MainTabBar, TabsSwitchTheContainerAndTheStatusLineShowsTheSyncStatusOnly)
{
    application();
    auto model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(std::vector<MainTabBarDrive>{{"<i>Demo</i>", true}}),
                                                       nullptr);
    model->setSyncStatus({1, "Synchronisation error.", 0});
    MainTabBarViewController view(model);
    MainQueue::drain();
    auto* home = view.findChild<QToolButton*>("MainTabBar-Tab-0");
    auto* settings = view.findChild<QToolButton*>("MainTabBar-Tab-1");
    ASSERT_TRUE(home && settings);
    EXPECT_EQ(view.findChild<QLabel*>("MainTabBar-MainTitle")->text(), "Orvane");
    auto* container = view.findChild<HomeViewController*>("HomeView")->parentWidget();
    auto* stack = qobject_cast<QStackedWidget*>(container);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->currentWidget()->objectName(), "HomeView");
    settings->click();
    EXPECT_EQ(stack->currentWidget()->objectName(), "PreferencesTabBarViewController");
    EXPECT_TRUE(settings->isChecked());
    EXPECT_FALSE(home->isChecked());
    home->click();
    EXPECT_EQ(view.selectedTab(), 0);

    auto* status = view.findChild<QLabel*>("MainTabBar-StatusButton");
    // No line names the drives: the status line is the sync status's alone.
    for (auto* label : view.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("Connected")) << label->objectName().toStdString();
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_EQ(status->text(), "Synchronisation error.");
    EXPECT_TRUE(status->styleSheet().contains("#D0021B"));
    EXPECT_TRUE(view.findChild<QLabel*>("HomeView-EmptyLabel")->isVisibleTo(&view));
}

// The tabs and the more-options button are 30 by 30 images of the application's own; the text a user
// reads is the tooltip, never a title on the button.
TEST(MainTabBar, TabAndMoreButtonsAreImagesWhoseTitlesAreTheirTooltips)
{
    application();
    MainTabBarViewController view(std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(std::vector<MainTabBarDrive>{}), nullptr));
    const struct {
        const char* identifier;
        const char* tooltip;
    } buttons[] = {{"MainTabBar-Tab-0", "Home"}, {"MainTabBar-Tab-1", "Settings"}, {"MainTabBar-MoreButton", "More options"}};
    for (const auto& expected : buttons) {
        SCOPED_TRACE(expected.identifier);
        auto* button = view.findChild<MainTabBarButton*>(expected.identifier);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), "");
        EXPECT_EQ(button->toolTip(), expected.tooltip);
        EXPECT_EQ(button->size(), QSize(30, 30));
        EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull());
    }
}

namespace {

// A main tab bar with its flow over a URL opener that records what it opens (on the main queue).
class MainTabBarFlow : public testing::Test {
protected:
    void SetUp() override
    {
        application();
        auto opener = std::make_shared<OVURLOpener>(
            [this](const std::string& url) {
                opened.push_back(url);
                return true;
            },
            DispatchQueue::main());
        MainTabBarFlowController::Dependencies dependencies;
        dependencies.versionUpdater = std::make_shared<OVVersionUpdater>(nlohmann::json{{"CFBundleShortVersionString", "2.4.1"}});
        dependencies.applicationDependencies =
            std::make_shared<ApplicationDependencies>(nullptr, opener, nullptr, ConnectionMonitor::create(DispatchQueue::main()));
        dependencies.drivesSource = std::make_shared<StaticDrives>(std::vector<MainTabBarDrive>{});
        dependencies.helpAddresses.helpCentreBase = "https://help.example";
        dependencies.sendHomeTabPressedEvent = [this](ActionSource source) { homeTabEvents.push_back(source); };
        dependencies.themeProvider = themeProvider;
        dependencies.trayHostAvailable = trayHostAvailable;
        versionUpdater = dependencies.versionUpdater;
        flow = MainTabBarFlowController::create(std::move(dependencies));
        model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(tabBarDrives), nullptr);
        model->setShellActions(flow->shellActions());
        view = std::make_unique<MainTabBarViewController>(model);
        container = std::make_unique<RecordingContainer>(view.get());
        flow->mainTabBarDidLoad(*view, *container);
    }

    QAction* moreMenuItem(const char* name) const
    {
        for (auto* action : view->moreMenu().actions())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

    // Set before SetUp by a fixture that needs them: whether a tray host runs (none: the flow is not
    // told), the drives the tab bar's model lists.
    std::function<bool()> trayHostAvailable;
    std::vector<MainTabBarDrive> tabBarDrives;
    std::vector<std::string> opened;
    std::vector<ActionSource> homeTabEvents;
    std::shared_ptr<MainTabBarViewModel> model;
    const std::shared_ptr<ThemeProvider> themeProvider = ThemeProvider::create();
    std::shared_ptr<OVVersionUpdater> versionUpdater;
    std::shared_ptr<MainTabBarFlowController> flow;
    std::unique_ptr<MainTabBarViewController> view;
    std::unique_ptr<RecordingContainer> container;
};

}  // namespace

// "About" closes the main user interface and shows the one about window, made once.
TEST_F(MainTabBarFlow, MoreOptionsAboutClosesTheMainUserInterfaceAndOpensOneAboutWindow)
{
    auto* about = moreMenuItem("MainTabBar-MoreMenu-About");
    ASSERT_TRUE(about);
    about->trigger();
    QPointer<AboutViewWindowController> window = flow->aboutWindow();
    about->trigger();
    ASSERT_TRUE(window);
    EXPECT_EQ(flow->aboutWindow(), window.data()) << "one about window";
    EXPECT_EQ(container->closed, 2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QLabel*>("AboutView-Version")->text(), "Version 2.4.1");
    EXPECT_FALSE(window->findChild<QPushButton*>("AboutView-UpdateButton")->isVisibleTo(window));
    EXPECT_EQ(flow->aboutFlowController().rootViewController(), window->contentViewController());
}

// The flow configures the about window's content with its model (over the version updater, the about flow
// as its flow delegate) and the main window's theme: the labels take the theme's about styles, and a check
// result of the updater reaches the open window.
TEST_F(MainTabBarFlow, TheAboutContentIsConfiguredWithItsModelAndTheTheme)
{
    const auto observersBefore = themeProvider->observerCount();
    moreMenuItem("MainTabBar-MoreMenu-About")->trigger();
    auto* window = flow->aboutWindow();
    ASSERT_TRUE(window);
    auto* content = dynamic_cast<AboutViewController*>(window->contentViewController());
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->viewModel());
    EXPECT_EQ(content->themeProvider(), themeProvider);
    EXPECT_EQ(themeProvider->observerCount(), observersBefore + 1) << "the content follows the theme";
    const auto& theme = themeProvider->currentTheme();
    QLabel expectedTitle, expectedCopyright;
    ThemeStyles::apply(*theme.textStyle("aboutHeaderTitleStyle"), expectedTitle);
    ThemeStyles::apply(*theme.textStyle("aboutCopyrightLabelStyle"), expectedCopyright);
    EXPECT_EQ(window->findChild<QLabel*>("AboutView-Title")->font(), expectedTitle.font());
    EXPECT_EQ(window->findChild<QLabel*>("AboutView-Copyright")->font(), expectedCopyright.font());
    EXPECT_NE(expectedTitle.font(), expectedCopyright.font());

    auto* update = window->findChild<QPushButton*>("AboutView-UpdateButton");
    EXPECT_FALSE(update->isVisibleTo(window));
    versionUpdater->setNewVersionAvailable(true);
    versionUpdater->notifyCheckFinishedWithVersionAvailable(true);
    MainQueue::drain();
    EXPECT_TRUE(update->isVisibleTo(window)) << "the model's version block updates the open window";
    EXPECT_EQ(window->findChild<QLabel*>("AboutView-Version")->text(), "Version 2.4.1 -");
}

// The acknowledgments link opens the help centre's article; only once it is open do the main user
// interface and the about window close.
TEST_F(MainTabBarFlow, TheAcknowledgmentsOpenTheArticleAndThenCloseTheMainUserInterfaceAndTheAboutWindow)
{
    moreMenuItem("MainTabBar-MoreMenu-About")->trigger();
    auto* window = flow->aboutWindow();
    ASSERT_TRUE(window);
    const int closedBefore = container->closed;
    window->findChild<QPushButton*>("AboutView-AcknowledgmentsButton")->click();
    EXPECT_TRUE(window->isVisible()) << "nothing closes before the article is open";
    MainQueue::drain();
    EXPECT_EQ(opened, std::vector<std::string>{"https://help.example/hc/en-us/articles/360007071732"});
    EXPECT_EQ(container->closed, closedBefore + 1);
    EXPECT_FALSE(window->isVisible());
}

// Each press of the home tab sends its usage event, also when the tab is already selected; the settings
// tab sends none.
TEST_F(MainTabBarFlow, EveryPressOfTheHomeTabSendsItsUsageEventAndTheSettingsTabNone)
{
    auto* home = view->findChild<QToolButton*>("MainTabBar-Tab-0");
    auto* settings = view->findChild<QToolButton*>("MainTabBar-Tab-1");
    ASSERT_TRUE(home && settings);
    home->click();
    settings->click();
    home->click();
    EXPECT_EQ(homeTabEvents, (std::vector<ActionSource>{ActionSource::homeTab, ActionSource::homeTab}));
}

// The settings tab's flow is made once, on the first use of the settings tab's tab bar, with the main
// container; the tab bar made through its wireframe is the main tab bar's settings page and the flow's
// screen. A request for the drives selects the settings tab and its drives page, and the flow lives as long
// as the main tab bar's flow.
TEST_F(MainTabBarFlow, TheSettingsTabsFlowIsMadeOnFirstUseAndShowsTheDrivesPageOnRequest)
{
    PreferencesWorld world;
    int made = 0;
    flow->setPreferencesTabBarFlowMaker([&] {
        ++made;
        return std::make_shared<PreferencesTabBarFlowController>(PreferencesTabBarFlowController::Dependencies{
            PreferencesDependencies(world.updater, world.languageSettings), nullptr, {}, {},
            std::make_shared<OVURLOpener>([](const std::string&) { return true; }, DispatchQueue::global()), [] { return false; }, world.updater, nullptr,
            {}, HelpAddresses{}});
    });
    EXPECT_EQ(made, 0) << "nothing is made before the settings tab is used";
    EXPECT_FALSE(flow->preferencesTabBarFlowController());
    flow->loadPreferencesTabBar(*view);
    ASSERT_EQ(made, 1);
    std::weak_ptr<PreferencesTabBarFlowController> preferences = flow->preferencesTabBarFlowController();
    auto* tabBar = dynamic_cast<PreferencesTabBarViewController*>(view->settingsPage());
    ASSERT_TRUE(tabBar && !preferences.expired());
    EXPECT_EQ(tabBar->flowDelegate().lock(), preferences.lock());
    EXPECT_EQ(preferences.lock()->rootViewController(), tabBar);
    EXPECT_EQ(preferences.lock()->rootUIContainer(), container.get());
    EXPECT_EQ(tabBar->currentWidget(), preferences.lock()->drivesPage()) << "the drives page comes first";

    ASSERT_TRUE(preferences.lock()->showPage(PreferencesTabBarFlowController::Page::help));
    view->selectTab(0);
    flow->showDrives();
    MainQueue::drain();
    EXPECT_EQ(view->selectedTab(), MainTabBarViewController::kSettingsTab);
    EXPECT_EQ(tabBar->currentWidget(), preferences.lock()->drivesPage());
    EXPECT_EQ(made, 1) << "one settings flow";

    view.reset();
    EXPECT_FALSE(preferences.expired()) << "the flow outlives its tab bar";
    flow.reset();
    EXPECT_TRUE(preferences.expired()) << "and goes with its parent flow";
}

// "Discover New Features" closes the main user interface only once the page is open; so does a helpdesk
// article of the status line.
TEST_F(MainTabBarFlow, AHelpdeskPageClosesTheMainUserInterfaceOnlyOnceItIsOpen)
{
    moreMenuItem("MainTabBar-MoreMenu-Discover")->trigger();
    EXPECT_EQ(container->closed, 0);
    MainQueue::drain();
    EXPECT_EQ(opened, std::vector<std::string>{"https://help.example/hc/en-us"});
    EXPECT_EQ(container->closed, 1);
}

namespace {

// What the user does in the main user interface that the main tab bar's flow answers by closing it.
enum class ClosingAction { about, discover, helpdeskArticle, helpdeskLinkWithoutArticle, aboutAcknowledgments };

struct TrayHostCase {
    const char* name;
    ClosingAction action;
    bool trayHost;
    int containerCloses;  // how often the main user interface's own container is closed
    bool aboutShown;       // whether the about window shows afterwards
    std::vector<std::string> opened;
};

void PrintTo(const TrayHostCase& c, std::ostream* out) { *out << c.name; }

// The main tab bar's flow told whether a tray host runs (at first none), over a mounted drive whose sync
// error has a helpdesk article.
class MainTabBarFlowAskingForATrayHost : public MainTabBarFlow {
protected:
    MainTabBarFlowAskingForATrayHost()
    {
        trayHostAvailable = [this] { return trayHostRuns; };
        tabBarDrives = {MainTabBarDrive{"Demo", true}};
    }

    bool trayHostRuns = false;
};

class MainTabBarFlowTrayHost : public MainTabBarFlowAskingForATrayHost, public testing::WithParamInterface<TrayHostCase> {
protected:
    MainTabBarFlowTrayHost() { trayHostRuns = GetParam().trayHost; }
};

}  // namespace

// With a tray host the tray icon opens the main user interface again, so About, "Discover New Features",
// the status line's helpdesk link and the about window's acknowledgments close it as the popover does.
// Without one the main window is the user's only way into the running application: each of them leaves it
// open (the pages still open, the about window still shows and its own link still closes it).
TEST_P(MainTabBarFlowTrayHost, ClosesTheMainUserInterfaceOnlyWhileATrayIconCanOpenItAgain)
{
    const auto& c = GetParam();
    switch (c.action) {
    case ClosingAction::about:
        moreMenuItem("MainTabBar-MoreMenu-About")->trigger();
        break;
    case ClosingAction::discover:
        moreMenuItem("MainTabBar-MoreMenu-Discover")->trigger();
        break;
    case ClosingAction::helpdeskArticle:
    case ClosingAction::helpdeskLinkWithoutArticle: {
        SyncStatusInfo info{1, "Synchronisation error.", 0};
        info.syncError = c.action == ClosingAction::helpdeskArticle ? 5 : 2;
        model->setSyncStatus(info);
        view->statusView().helpdeskButton().click();
        break;
    }
    case ClosingAction::aboutAcknowledgments:
        moreMenuItem("MainTabBar-MoreMenu-About")->trigger();
        ASSERT_TRUE(flow->aboutWindow());
        flow->aboutWindow()->findChild<QPushButton*>("AboutView-AcknowledgmentsButton")->click();
        break;
    }
    MainQueue::drain();
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(container->closed, c.containerCloses);
    EXPECT_EQ(flow->aboutWindow() && flow->aboutWindow()->isVisible(), c.aboutShown);
}

// A tray host that starts after the application: from then on the closes close again.
TEST_F(MainTabBarFlowAskingForATrayHost, ATrayHostStartedLaterIsAskedForAtTheNextClose)
{
    moreMenuItem("MainTabBar-MoreMenu-Discover")->trigger();
    MainQueue::drain();
    EXPECT_EQ(container->closed, 0);
    trayHostRuns = true;
    moreMenuItem("MainTabBar-MoreMenu-Discover")->trigger();
    MainQueue::drain();
    EXPECT_EQ(container->closed, 1);
}

namespace {

const std::string kDiscoverPage = "https://help.example/hc/en-us";
const std::string kSyncErrorArticle = "https://help.example/hc/en-us/articles/16069445470733";
const std::string kAcknowledgments = "https://help.example/hc/en-us/articles/360007071732";

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, MainTabBarFlowTrayHost,
    testing::Values(TrayHostCase{"AboutWithTrayHost", ClosingAction::about, true, 1, true, {}},
                    TrayHostCase{"AboutWithoutTrayHost", ClosingAction::about, false, 0, true, {}},
                    TrayHostCase{"DiscoverWithTrayHost", ClosingAction::discover, true, 1, false, {kDiscoverPage}},
                    TrayHostCase{"DiscoverWithoutTrayHost", ClosingAction::discover, false, 0, false, {kDiscoverPage}},
                    TrayHostCase{"HelpdeskArticleWithTrayHost", ClosingAction::helpdeskArticle, true, 1, false, {kSyncErrorArticle}},
                    TrayHostCase{"HelpdeskArticleWithoutTrayHost", ClosingAction::helpdeskArticle, false, 0, false, {kSyncErrorArticle}},
                    TrayHostCase{"HelpdeskLinkWithoutArticleWithTrayHost", ClosingAction::helpdeskLinkWithoutArticle, true, 1, false, {}},
                    TrayHostCase{"HelpdeskLinkWithoutArticleWithoutTrayHost", ClosingAction::helpdeskLinkWithoutArticle, false, 0, false, {}},
                    TrayHostCase{"AcknowledgmentsWithTrayHost", ClosingAction::aboutAcknowledgments, true, 2, false, {kAcknowledgments}},
                    TrayHostCase{"AcknowledgmentsWithoutTrayHost", ClosingAction::aboutAcknowledgments, false, 0, false, {kAcknowledgments}}),
    [](const testing::TestParamInfo<TrayHostCase>& info) { return std::string(info.param.name); });

// The selection bar: the theme's #333333, 30 by 2 points, 9 points under the tabs' row and centred under
// the selected tab (whatever the tab's width); the tab and more buttons' round highlight is the theme's
// #DBDBDB and fades in only while the pointer is over the button.
TEST(MainTabBar, TheSelectionBarSitsCentredUnderTheSelectedTabAndTheButtonsHighlightInTheThemesGrey)
{
    application();
    auto model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(std::vector<MainTabBarDrive>{}), nullptr);
    MainTabBarViewController view(model);
    view.resize(455, 576);
    view.show();
    QApplication::processEvents();
    auto* bar = view.findChild<QWidget*>("MainTabBar-SelectionIndicator");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->size(), QSize(30, 2));
    EXPECT_EQ(bar->grab().toImage().pixelColor(15, 1), QColor(0x33, 0x33, 0x33));
    const auto centredUnder = [&](QToolButton* tab) {
        const QRect frame(tab->mapTo(&view, QPoint(0, 0)), tab->size());
        const QRect row(tab->parentWidget()->mapTo(&view, QPoint(0, 0)), tab->parentWidget()->size());
        const QRect at(bar->mapTo(&view, QPoint(0, 0)), bar->size());
        EXPECT_LE(std::abs(at.center().x() - frame.center().x()), 1) << tab->objectName().toStdString();
        EXPECT_EQ(at.top(), row.bottom() + 1 + 9) << tab->objectName().toStdString();
    };
    auto* home = view.findChild<QToolButton*>("MainTabBar-Tab-0");
    auto* settings = view.findChild<QToolButton*>("MainTabBar-Tab-1");
    ASSERT_TRUE(home && settings);
    centredUnder(home);
    view.selectTab(MainTabBarViewController::kSettingsTab);
    centredUnder(settings);
    // A click slides it; once the slide ended it sits under the clicked tab.
    home->click();
    for (int turn = 0; turn < 100 && bar->mapTo(&view, QPoint(0, 0)).x() != home->mapTo(&view, QPoint((home->width() - 30) / 2, 0)).x(); ++turn) {
        QTest::qWait(10);
    }
    centredUnder(home);

    for (auto* name : {"MainTabBar-Tab-0", "MainTabBar-Tab-1", "MainTabBar-MoreButton"}) {
        auto* button = dynamic_cast<MainTabBarButton*>(view.findChild<QToolButton*>(name));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->highlightColor(), QColor(0xdb, 0xdb, 0xdb)) << name;
        EXPECT_EQ(button->backgroundOpacity(), 0) << name;
    }
    auto* button = dynamic_cast<MainTabBarButton*>(settings);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    for (int turn = 0; turn < 100 && button->backgroundOpacity() < 1; ++turn)
        QTest::qWait(10);
    EXPECT_EQ(button->backgroundOpacity(), 1);
    EXPECT_EQ(button->grab().toImage().pixelColor(button->width() / 2, 2), QColor(0xdb, 0xdb, 0xdb)) << "the highlight is drawn";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    for (int turn = 0; turn < 100 && button->backgroundOpacity() > 0; ++turn)
        QTest::qWait(10);
    EXPECT_EQ(button->backgroundOpacity(), 0);
    EXPECT_NE(button->grab().toImage().pixelColor(button->width() / 2, 2), QColor(0xdb, 0xdb, 0xdb));
}

}  // namespace

// The application's settings page comes after the window opened: it takes the placeholder's place in the
// tab, the selected tab stays selected, and a maker that makes nothing leaves the tab as it was.
TEST(MainTabBar, SettingsPageArrivingLaterTakesThePlaceholdersPlaceAndKeepsTheSelection)
{
    application();
    auto model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(std::vector<MainTabBarDrive>{}), nullptr);
    MainTabBarViewController view(model);
    MainQueue::drain();
    auto* stack = qobject_cast<QStackedWidget*>(view.findChild<HomeViewController*>("HomeView")->parentWidget());
    ASSERT_TRUE(stack);
    QPointer<QWidget> placeholder = view.settingsPage();
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(view.hasSettingsPage());

    view.setSettingsPage({});
    view.setSettingsPage([](QWidget*) -> QWidget* { return nullptr; });
    EXPECT_EQ(view.settingsPage(), placeholder.data());
    EXPECT_FALSE(view.hasSettingsPage());

    view.selectTab(MainTabBarViewController::kSettingsTab);
    view.setSettingsPage([](QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName("SettingsPage");
        return page;
    });
    EXPECT_TRUE(view.hasSettingsPage());
    EXPECT_EQ(view.selectedTab(), MainTabBarViewController::kSettingsTab);
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->currentWidget()->objectName(), "SettingsPage");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(placeholder) << "the placeholder page is left behind";

    // From the home tab the new page shows when the settings tab is chosen.
    view.selectTab(0);
    view.findChild<QToolButton*>("MainTabBar-Tab-1")->click();
    EXPECT_EQ(stack->currentWidget()->objectName(), "SettingsPage");
}

namespace {

QWidget* shownTipPopover()
{
    for (auto* window : QApplication::topLevelWidgets())
        if (window->objectName() == OnboardingTipViewController::kPopoverIdentifier && window->isVisible())
            return window;
    return nullptr;
}

void pumpTurns(int turns)
{
    for (int turn = 0; turn < turns; ++turn) {
        MainQueue::drain();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The tab bar with its co-editing tips over the user's defaults in a folder of the test's own, the drives
// tip switched on as co-editing does.
class MainTabBarTip : public testing::Test {
protected:
    void SetUp() override
    {
        application();
        auto defaults = UserDefaults::create("com.orvane.tab-bar-tip-test", m_folder.path());
        ASSERT_TRUE(defaults);
        storage = std::make_shared<UserDefaultsTipsStorage>(*defaults);
        storage->enableTip("openDrivesCollaborationTip");
        storage->enableTip("openDriveConfigurationCollaborationTip");
        center = OnboardingTipsCenter::create(storage, std::make_shared<QtOnboardingTipPresenter>());
        auto model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(std::vector<MainTabBarDrive>{{"Work", true}}), nullptr);
        view = std::make_unique<MainTabBarViewController>(model);
        view->resize(455, 576);
        view->setOnboardingTipsCenter(center);
    }
    void TearDown() override
    {
        if (center)
            center->dismissAllTips();
        view.reset();
        pumpTurns(3);
    }
    // Shows the tab bar and waits (bounded) for the tip's popover.
    QWidget* showAndWaitForTip()
    {
        view->show();
        for (int turn = 0; turn < 50 && !shownTipPopover(); ++turn)
            pumpTurns(1);
        return shownTipPopover();
    }

    TemporaryFolder m_folder{"orvane-tab-bar-tip"};
    std::shared_ptr<UserDefaultsTipsStorage> storage;
    std::shared_ptr<OnboardingTipsCenter> center;
    std::unique_ptr<MainTabBarViewController> view;
};

}  // namespace

// On the home tab the tip stands left of the settings tab's button with the co-editing texts; "Got it"
// settles it and the drives page's tip after it, and the tab bar stays on the home tab.
TEST_F(MainTabBarTip, PointsAtTheSettingsTabAndGotItSettlesItAndTheDrivesPagesTip)
{
    QWidget* popover = showAndWaitForTip();
    ASSERT_TRUE(popover) << "no tip at the settings tab";
    EXPECT_EQ(center->shownTipId().value_or(""), "openDrivesCollaborationTip");
    EXPECT_EQ(popover->findChild<QLabel*>("OnboardingTip-Title")->text().toStdString(), "Co-editing app settings");
    EXPECT_EQ(popover->findChild<QPushButton*>("OnboardingTip-Button")->text().toStdString(), "Take me there");
    auto* gotIt = popover->findChild<QPushButton*>("OnboardingTip-DismissButton");
    ASSERT_TRUE(gotIt);
    EXPECT_EQ(gotIt->text().toStdString(), "Got it");
    EXPECT_EQ(popover->width(), 284);  // the theme's co-editing tip
    // Its parts in the theme's tip style: semibold 14 white title, regular 12 description, the blue
    // action button with a white title and the dismiss button's blue title on the tip's background.
    auto* title = popover->findChild<QLabel*>("OnboardingTip-Title");
    EXPECT_EQ(title->font().family(), ThemeStyles::font(FontSpec{OpenSansWeight::semibold, 14}).family());
    EXPECT_EQ(title->font().pointSizeF(), ThemeStyles::font(FontSpec{OpenSansWeight::semibold, 14}).pointSizeF());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    auto* description = popover->findChild<QLabel*>("OnboardingTip-Description");
    EXPECT_EQ(description->font().pointSizeF(), ThemeStyles::font(FontSpec{OpenSansWeight::regular, 12}).pointSizeF());
    auto* takeMeThere = dynamic_cast<GenericActionButton*>(popover->findChild<QPushButton*>("OnboardingTip-Button"));
    ASSERT_TRUE(takeMeThere);
    EXPECT_EQ(takeMeThere->currentBackgroundColor(), QColor(0x30, 0x88, 0xff));
    EXPECT_EQ(takeMeThere->height(), 32);
    auto* dismiss = dynamic_cast<GenericActionButton*>(gotIt);
    ASSERT_TRUE(dismiss);
    EXPECT_EQ(dismiss->currentBackgroundColor(), QColor(0x26, 0x32, 0x38));
    auto* settingsTab = view->findChild<QToolButton*>("MainTabBar-Tab-1");
    QRect button(settingsTab->mapToGlobal(QPoint(0, 0)), settingsTab->size());
    EXPECT_LE(popover->geometry().right(), button.left());
    auto* veil = view->findChild<QWidget*>("OnboardingTip-Veil");
    ASSERT_TRUE(veil && veil->isVisible());
    EXPECT_FALSE(veil->mask().contains(settingsTab->mapTo(view.get(), settingsTab->rect().center())));

    // A status refresh while the tip is up offers nothing more.
    view->refreshStatus();
    pumpTurns(2);
    EXPECT_EQ(center->shownTipId().value_or(""), "openDrivesCollaborationTip");

    gotIt->click();
    pumpTurns(5);
    EXPECT_FALSE(shownTipPopover());
    EXPECT_FALSE(view->findChild<QWidget*>("OnboardingTip-Veil"));
    EXPECT_EQ(view->selectedTab(), 0);
    EXPECT_EQ(storage->tipState("openDrivesCollaborationTip"), OnboardingTipState::done);
    EXPECT_EQ(storage->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::done);

    // Settled, it does not come back when the tab bar shows again.
    view->hide();
    view->show();
    pumpTurns(5);
    EXPECT_FALSE(shownTipPopover());
}

TEST_F(MainTabBarTip, TakeMeThereOpensTheSettingsTabAndKeepsTheDrivesPagesTip)
{
    QWidget* popover = showAndWaitForTip();
    ASSERT_TRUE(popover);
    popover->findChild<QPushButton*>("OnboardingTip-Button")->click();
    pumpTurns(5);
    EXPECT_FALSE(shownTipPopover());
    EXPECT_EQ(view->selectedTab(), MainTabBarViewController::kSettingsTab);
    EXPECT_EQ(storage->tipState("openDrivesCollaborationTip"), OnboardingTipState::done);
    EXPECT_EQ(storage->tipState("openDriveConfigurationCollaborationTip"), OnboardingTipState::enabled);
}

// Offered while another tab is shown, the tip is settled without showing and the drives page opens;
// without the switch on (co-editing never used) no tip is offered at all.
TEST_F(MainTabBarTip, OnTheSettingsTabItIsSettledAndTheDrivesPageOpensAndSwitchedOffItNeverShows)
{
    view->selectTab(MainTabBarViewController::kSettingsTab);
    view->show();
    pumpTurns(5);
    EXPECT_FALSE(shownTipPopover());
    EXPECT_EQ(storage->tipState("openDrivesCollaborationTip"), OnboardingTipState::done);
    EXPECT_EQ(view->selectedTab(), MainTabBarViewController::kSettingsTab);

    auto defaults = UserDefaults::create("com.orvane.tab-bar-tip-off", m_folder.path());
    ASSERT_TRUE(defaults);
    auto off = OnboardingTipsCenter::create(std::make_shared<UserDefaultsTipsStorage>(*defaults), std::make_shared<QtOnboardingTipPresenter>());
    view->setOnboardingTipsCenter(off);
    view->selectTab(0);
    view->hide();
    view->show();
    pumpTurns(5);
    EXPECT_FALSE(shownTipPopover());
    EXPECT_FALSE(off->shownTipId());
}

namespace {

class SwitchForView final : public MainTabBarSyncSwitch {
public:
    bool isEnabled() const override { return enabled; }
    bool isEnabling() const override { return enabling; }
    void enable() override { ++enables; }
    void disable() override { ++disables; }
    bool enabled = true;
    bool enabling = false;
    int enables = 0;
    int disables = 0;
};

struct StatusWorld {
    std::shared_ptr<MainTabBarViewModel> model;
    std::shared_ptr<SwitchForView> syncSwitch = std::make_shared<SwitchForView>();
};

StatusWorld statusWorld(std::vector<MainTabBarDrive> drives, SyncStatusInfo status, bool enabled = true, bool enabling = false)
{
    StatusWorld world;
    world.model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(std::move(drives)), nullptr);
    world.syncSwitch->enabled = enabled;
    world.syncSwitch->enabling = enabling;
    world.model->setSyncSwitch(world.syncSwitch);
    world.model->setSyncStatus(status);
    return world;
}

// Writes the view into the build folder for a look, once it is laid out.
void screenshot(QWidget& view, const std::string& name)
{
    view.resize(455, 576);
    view.show();
    QApplication::processEvents();
    view.grab().save(QString::fromStdString("MainTabBar-" + name + ".png"));
}

}  // namespace

// The status line, state by state: text, image, colour, rotation and the helpdesk link (only in error
// with the sync error 5).
TEST(MainTabBarStatusLine, ShowsTheStatusOfEachState)
{
    application();
    struct Case {
        std::string name;
        std::vector<MainTabBarDrive> drives;
        int status;
        int syncError;
        bool enabling;
        std::string text;
        std::string image;
        bool red;
        bool rotating;
        bool link;
    };
    const MainTabBarDrive mounted{"Demo", true}, unmounted{"Work", false};
    const std::vector<Case> cases = {
        {"noDrives", {}, 5, 0, false, "No drives added", "", false, false, false},
        {"noMountedDrive", {unmounted}, 0, 0, false, "No drives connected", "", false, false, false},
        {"enabling", {mounted}, 4, 0, true, "Going online", "syncing_ic", false, true, false},
        {"syncing", {mounted}, 0, 0, false, "3 files syncing (1.2 MB)", "syncing_ic", false, true, false},
        {"synced", {mounted}, 5, 0, false, "Sync completed", "synced_ic", false, false, false},
        {"disabled", {mounted}, 4, 0, false, "Sync is off", "disabled_ic", false, false, false},
        {"errorWithArticle", {mounted}, 1, 5, false, "Synchronisation error.", "", true, false, true},
        {"errorWithoutArticle", {mounted}, 1, 2, false, "Not enough space.", "", true, false, false},
        {"notConnected", {mounted}, 2, 0, false, "No internet connection", "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncStatusInfo info{c.status, c.text, 0};
        info.syncError = c.syncError;
        auto world = statusWorld(c.drives, info, c.status != 4, c.enabling);
        MainTabBarViewController view(world.model);
        screenshot(view, "Status-" + c.name);
        MainQueue::drain();
        auto& status = view.statusView();
        EXPECT_EQ(status.label().text().toStdString(), c.text);
        EXPECT_EQ(status.shownImageName(), c.image);
        EXPECT_EQ(status.label().styleSheet().contains("#D0021B"), c.red);
        EXPECT_EQ(status.label().styleSheet().contains("#5F5F5F"), !c.red);
        EXPECT_EQ(status.isRotating(), c.rotating);
        EXPECT_EQ(status.helpdeskButton().isVisibleTo(&view), c.link);
        if (c.link) {
            EXPECT_EQ(status.helpdeskButton().text(), "Visit the Helpdesk");
        }
    }
}

// Hover offers the action of the moment in place of the status and stops the turning; leaving brings the
// status and the turning back; a click runs the action. Without an action hover changes nothing.
TEST(MainTabBarStatusLine, HoverOffersTheActionAndAClickRunsIt)
{
    application();
    struct Case {
        std::string name;
        int status;
        bool enabled;
        std::string hoverText;
        std::string hoverImage;
        int enables;
        int disables;
    };
    for (const auto& c : std::vector<Case>{{"syncing", 0, true, "Go offline", "disabled_ic", 0, 1},
                                           {"synced", 5, true, "Go offline", "disabled_ic", 0, 1},
                                           {"disabled", 4, false, "Go online", "syncing_ic", 1, 0},
                                           {"error", 1, true, "Synchronisation error.", "", 0, 0}}) {
        SCOPED_TRACE(c.name);
        auto world = statusWorld({{"Demo", true}}, {c.status, c.status == 1 ? "Synchronisation error." : "status", 0}, c.enabled);
        MainTabBarViewController view(world.model);
        view.resize(455, 576);
        view.show();
        MainQueue::drain();
        auto& status = view.statusView();
        const auto restText = status.label().text();
        const auto restImage = status.shownImageName();
        const bool restRotating = status.isRotating();
        // A move inside the line begins the hover.
        const QPointF inside(5, status.height() / 2.0);
        QMouseEvent move(QEvent::MouseMove, inside, status.mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&status, &move);
        ASSERT_TRUE(status.isHovered());
        EXPECT_EQ(status.label().text().toStdString(), c.hoverText);
        EXPECT_EQ(status.shownImageName(), c.hoverImage);
        EXPECT_EQ(status.isRotating(), c.status == 1 ? restRotating : false);
        if (c.name == "syncing")
            screenshot(view, "Status-hovered-syncing");
        QTest::mouseClick(&status.label(), Qt::LeftButton);
        EXPECT_EQ(world.syncSwitch->enables, c.enables);
        EXPECT_EQ(world.syncSwitch->disables, c.disables);
        status.mouseDidExit();
        EXPECT_EQ(status.label().text(), restText);
        EXPECT_EQ(status.shownImageName(), restImage);
        EXPECT_EQ(status.isRotating(), restRotating);
    }
}

// While files sync the image turns: clockwise, one turn in 0.9 s, again and again.
TEST(MainTabBarStatusLine, TheSyncingImageTurns)
{
    application();
    auto world = statusWorld({{"Demo", true}}, {0, "1 file syncing (2 MB)", 0});
    MainTabBarViewController view(world.model);
    view.show();
    MainQueue::drain();
    ASSERT_TRUE(view.statusView().isRotating());
    std::vector<double> angles;
    ASSERT_TRUE(MainQueue::runUntil(
        [&] {
            QApplication::processEvents();
            const double angle = view.statusView().rotationAngle();
            if (angles.empty() || angles.back() != angle)
                angles.push_back(angle);
            return angles.size() > 3 && angle < -180;
        },
        5s));
    for (double angle : angles)
        EXPECT_TRUE(angle <= 0 && angle >= -360) << angle;
}

// The more menu: four items in order with their texts; the sync item enabled only while syncing,
// disabled or synced and titled by the switch; keys only in user-interface tests; each item reaches the
// model's switch or the shell. No skipped-files item.
TEST(MainTabBarMoreMenu, FourItemsFollowTheStateAndReachTheShell)
{
    application();
    struct Case {
        std::string name;
        std::vector<MainTabBarDrive> drives;
        int status;
        bool enabled;
        std::optional<std::string> uiTests;
        std::string syncTitle;
        bool syncEnabled;
        bool keys;
    };
    const MainTabBarDrive mounted{"Demo", true};
    for (const auto& c : std::vector<Case>{{"synced", {mounted}, 5, true, std::nullopt, "Go offline", true, false},
                                           {"disabled", {mounted}, 4, false, "enabled", "Go online", true, true},
                                           {"syncing", {mounted}, 0, true, "Enabled", "Go offline", true, false},
                                           {"noDrives", {}, 5, true, "enabled", "Go offline", false, true},
                                           {"noMountedDrive", {{"Work", false}}, 4, false, std::nullopt, "Go online", false, false},
                                           {"error", {mounted}, 1, true, std::nullopt, "Go offline", false, false}}) {
        SCOPED_TRACE(c.name);
        auto world = statusWorld(c.drives, {c.status, "status", 0}, c.enabled);
        world.model->setUITestsVariable(c.uiTests);
        int terminated = 0;
        std::vector<std::string> opened;
        world.model->setShellActions({[&] { ++terminated; }, [&](const std::string& path) { opened.push_back(path); }});
        MainTabBarViewController view(world.model);
        auto& menu = view.moreMenu();
        emit menu.aboutToShow();
        std::vector<std::string> titles, names, keys;
        for (auto* action : menu.actions()) {
            titles.push_back(action->text().toStdString());
            names.push_back(action->objectName().toStdString());
            keys.push_back(action->shortcut().toString().toStdString());
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"About Orvane Desktop App", c.syncTitle, "Discover New Features", "Exit"}));
        EXPECT_EQ(names, (std::vector<std::string>{"MainTabBar-MoreMenu-About", "MainTabBar-MoreMenu-Sync", "MainTabBar-MoreMenu-Discover",
                                                   "MainTabBar-MoreMenu-Exit"}));
        const std::vector<std::string> expectedKeys = c.keys ? std::vector<std::string>{"A", "L", "D", "E"} : std::vector<std::string>(4);
        EXPECT_EQ(keys, expectedKeys);
        EXPECT_EQ(menu.actions()[1]->isEnabled(), c.syncEnabled);
        EXPECT_TRUE(menu.actions()[0]->isEnabled() && menu.actions()[2]->isEnabled() && menu.actions()[3]->isEnabled());
        EXPECT_FALSE(view.findChild<QAction*>("MainTabBar-MoreMenu-SkippedFiles"));
        if (c.name == "synced") {
            menu.popup(view.mapToGlobal(QPoint(400, 40)));
            QApplication::processEvents();
            menu.grab().save("MainTabBar-MoreMenu.png");
            menu.hide();
        }
        menu.actions()[1]->trigger();  // a disabled item does nothing
        EXPECT_EQ(world.syncSwitch->disables, c.syncEnabled && c.enabled ? 1 : 0);
        EXPECT_EQ(world.syncSwitch->enables, c.syncEnabled && !c.enabled ? 1 : 0);
        emit menu.aboutToShow();  // the items are made anew
        menu.actions()[2]->trigger();
        menu.actions()[3]->trigger();
        EXPECT_EQ(opened, std::vector<std::string>{"/hc/en-us"});
        EXPECT_EQ(terminated, 1);
    }
}

// "Upgrade available" and its marker are visible exactly while the updater has a new version, from the
// start and after each check; a click asks the engine to check.
TEST(MainTabBar, UpgradeButtonShowsWhileANewVersionIsAvailable)
{
    application();
    class CountingEngine final : public OVVersionUpdaterEngine {
    public:
        void checkUpdates() override { ++checks; }
        int checks = 0;
    };
    for (const bool availableAtStart : {false, true}) {
        auto updater = std::make_shared<OVVersionUpdater>(nlohmann::json{{"CFBundleShortVersionString", "2.4.1"}});
        auto engine = std::make_shared<CountingEngine>();
        updater->setEngine(engine);
        updater->setNewVersionAvailable(availableAtStart);
        auto model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(std::vector<MainTabBarDrive>{}), nullptr);
        model->setVersionUpdater(updater);
        MainTabBarViewController view(model);
        MainQueue::drain();
        auto visible = [&] { return view.updateButton().isVisibleTo(&view) && view.updateIndicator().isVisibleTo(&view); };
        auto hidden = [&] { return !view.updateButton().isVisibleTo(&view) && !view.updateIndicator().isVisibleTo(&view); };
        EXPECT_TRUE(availableAtStart ? visible() : hidden());
        EXPECT_EQ(view.updateButton().text(), "Upgrade available");
        updater->notifyCheckFinishedWithVersionAvailable(true);
        ASSERT_TRUE(MainQueue::runUntil(visible, 5s));
        if (!availableAtStart)
            screenshot(view, "UpgradeAvailable");
        view.updateButton().click();
        EXPECT_EQ(engine->checks, 1);
        updater->notifyCheckFinishedWithVersionAvailable(false);
        ASSERT_TRUE(MainQueue::runUntil(hidden, 5s));
    }
}
