// The main tab bar offscreen, found by name: two tabs switching the container, the status line showing
// the drives and their status as plain text, red in the error state.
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
#include "UI/Main/Home/HomeViewController.h"
#include <QMenu>
#include "UI/Main/TabBar/MainTabBarButton.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"
#include "Components/UIKit/Onboarding/OnboardingTips.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "UI/Main/Onboarding/OnboardingTipViewController.h"
#include "UI/Kit/GenericActionButton.h"
#include "UI/Kit/ThemeStyles.h"
#include "tests/support/TemporaryFolder.h"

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

TEST(MainTabBar, TabsSwitchTheContainerAndTheStatusLineShowsTheDrives)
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

    auto* drives = view.findChild<QLabel*>("MainTabBar-DrivesLabel");
    auto* status = view.findChild<QLabel*>("MainTabBar-StatusButton");
    EXPECT_EQ(drives->text(), "<i>Demo</i>: Connected");
    EXPECT_EQ(drives->textFormat(), Qt::PlainText);
    EXPECT_EQ(status->text(), "Synchronisation error.");
    EXPECT_TRUE(status->styleSheet().contains("#D0021B"));
    EXPECT_TRUE(view.findChild<QLabel*>("HomeView-EmptyLabel")->isVisibleTo(&view));
}

TEST(MainTabBar, MoreOptionsOpensOneAboutWindow)
{
    application();
    auto model = std::make_shared<MainTabBarViewModel>(std::make_shared<StaticDrives>(std::vector<MainTabBarDrive>{}), nullptr);
    model->setVersionUpdater(std::make_shared<OVVersionUpdater>(nlohmann::json{{"CFBundleShortVersionString", "2.4.1"}}));
    MainTabBarViewController view(model);
    EXPECT_EQ(view.findChild<QLabel*>("MainTabBar-StatusButton")->text(), "No drives added");
    auto* menu = view.findChild<QMenu*>("MainTabBar-MoreMenu");
    ASSERT_TRUE(menu);
    QAction* about = nullptr;
    for (auto* action : menu->actions())
        if (action->objectName() == "MainTabBar-MoreMenu-About")
            about = action;
    ASSERT_TRUE(about);
    about->trigger();
    about->trigger();
    auto windows = view.findChildren<AboutViewController*>(AboutViewController::kAccessibilityIdentifier);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.front()->isVisible());
    EXPECT_EQ(windows.front()->findChild<QLabel*>("AboutView-Version")->text(), "Version 2.4.1");
    EXPECT_FALSE(windows.front()->findChild<QPushButton*>("AboutView-UpdateButton")->isVisibleTo(windows.front()));
}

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
