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
#include <QToolButton>

#include "Platform/Dispatch/MainQueue.h"
#include "UI/Main/About/AboutViewController.h"
#include "UI/Main/Home/HomeViewController.h"
#include <QMenu>
#include "UI/Main/TabBar/MainTabBarViewController.h"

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
