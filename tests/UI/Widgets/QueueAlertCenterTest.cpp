// The main window's in-window alerts offscreen: boxes named by their place on screen, the newest lowest
// above the bottom edge, older ones stacked above; a long text wraps within 300 points; the kind's colour
// and label; each box goes after its timeout; only the boxes take the mouse.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QLabel>

#include "UI/Main/Alerts/QueueAlertCenter.h"

using namespace std::chrono_literals;

namespace {

QApplication& alertsApplication()
{
    static int argc = 1;
    static char name[] = "OrvaneUIMainWindowTests";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool processUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

}  // namespace

TEST(QueueAlertCenter, StacksTheNewestLowestAndOnlyTheBoxesTakeTheMouse)
{
    alertsApplication();
    QWidget window;
    window.resize(455, 576);
    window.show();
    QueueAlertCenter alerts(&window);
    alerts.show({"Unable to move files.", Alert::Kind::error, 0ms});  // stays
    alerts.show({std::string(200, 'w') + " and more words that wrap onto further lines of the box", Alert::Kind::info, 0ms});
    auto shown = alerts.shownAlerts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->objectName(), "AlertView-Message-0");
    EXPECT_EQ(shown[1]->objectName(), "AlertView-Message-1");
    EXPECT_EQ(shown[0]->accessibleName(), "Error");
    EXPECT_NE(shown[0]->styleSheet().indexOf("#E44A40"), -1);
    EXPECT_EQ(shown[1]->accessibleName(), "Information");
    // The newest is the lower one, 30 points above the bottom; 10 points between the two.
    EXPECT_EQ(shown[1]->geometry().bottom() + 1, 576 - QueueAlertCenter::kBottomSpacing);
    EXPECT_EQ(shown[0]->geometry().bottom() + 1 + QueueAlertCenter::kInterAlertSpacing, shown[1]->geometry().top());
    EXPECT_EQ(shown[1]->x(), QueueAlertCenter::kLeadingSpacing);
    EXPECT_LE(shown[1]->width(), QueueAlertCenter::kMaximalWidth);
    EXPECT_GT(shown[1]->height(), shown[0]->height());  // wrapped
    // Clicks next to a box go through the layer to the window beneath.
    EXPECT_TRUE(alerts.layer().mask().contains(shown[0]->geometry().center()));
    EXPECT_FALSE(alerts.layer().mask().contains(QPoint(400, 20)));
    EXPECT_EQ(window.childAt(400, 20), nullptr);
    EXPECT_EQ(window.childAt(shown[0]->geometry().center()), shown[0]);
}

TEST(QueueAlertCenter, EachBoxGoesAfterItsTimeoutAndTheIndexesStartAgain)
{
    alertsApplication();
    QWidget window;
    window.resize(455, 576);
    window.show();
    QueueAlertCenter alerts(&window);
    alerts.show({"No Internet connection", Alert::Kind::warning, 50ms});
    ASSERT_EQ(alerts.shownAlerts().size(), 1u);
    EXPECT_EQ(alerts.shownAlerts()[0]->accessibleName(), "Warning");
    ASSERT_TRUE(processUntil([&] { return alerts.shownAlerts().empty(); }));
    EXPECT_FALSE(alerts.layer().isVisible());  // nothing left to take the mouse
    alerts.show({"1 file / files have been moved to desktop.", Alert::Kind::info, 0ms});
    ASSERT_EQ(alerts.shownAlerts().size(), 1u);
    EXPECT_EQ(alerts.shownAlerts()[0]->objectName(), "AlertView-Message-0");
}
