// The toolkit's views and the styles of other screens' views offscreen: a flipped stack keeps its views
// at its top in order with the room left below, a box style colours only its box, the close button's
// tint recolours its icon, the co-editing steps and reasons take their failed or paused look, and a
// preferences tab shows its state and, while off, the pointer over it.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "Components/UIKit/Theme/Theme.h"
#include "UI/Collaboration/Windows/CollaborationReasonView.h"
#include "UI/Collaboration/Windows/CollaborationStepView.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/FlippedStackView.h"
#include "UI/Settings/PreferencesTabBarViewController.h"
#include "tests/support/QtWidgetTests.h"

namespace {

class ThemedViewsTest : public testing::Test {
protected:
    // Qt needs an application object before the first widget is made. SetUp runs ahead of each
    // test's body, so the bodies can create widgets from their first line.
    void SetUp() override { offscreenApplication(); }
    // This reads the colour a label would draw its text with, not a drawn pixel, so smoothed glyph
    // edges cannot disturb it. Tab buttons use another role, ButtonText, and are read directly in
    // their tests.
    static QColor textColour(const QWidget& view) { return view.palette().color(QPalette::WindowText); }
    // The widget is drawn into an image together with its children and one pixel is read. The
    // point is in the widget's own coordinates, and it should be clear of text.
    static QColor shownColour(QWidget& view, QPoint at) { return view.grab().toImage().pixelColor(at); }
};

TEST_F(ThemedViewsTest, AFlippedStackKeepsItsViewsAtTheTopInOrderWithTheRoomBelow)
{
    FlippedStackView stack;
    EXPECT_TRUE(stack.isFlipped());
    stack.setSpacing(6);
    stack.setEdgeInsets(QMargins(4, 10, 4, 0));
    auto* first = new QLabel("first");
    auto* second = new QLabel("second");
    auto* between = new QLabel("between");
    // Fixed heights make the expected positions plain sums: the first view starts at the top
    // inset, 10, the next at 10 + 20 + 6 = 36, and the last at 36 + 20 + 6 = 62. Of the 400 units
    // of height, the rest has to stay below.
    for (auto* view : {first, second})
        view->setFixedHeight(20);
    between->setFixedHeight(20);
    stack.addArrangedSubview(first);
    stack.addArrangedSubview(second);
    stack.insertArrangedSubview(between, 1);
    stack.resize(200, 400);
    stack.show();
    // The condition never holds, so this simply lets events run for the 20 ms and gives the layout
    // time to place the views before they are measured.
    processEventsUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(stack.arrangedSubviews(), (std::vector<QWidget*>{first, between, second}));
    EXPECT_EQ(first->y(), 10);
    EXPECT_EQ(between->y(), 36);
    EXPECT_EQ(second->y(), 62) << "the views keep their height; the room stays below the last";
    stack.removeArrangedSubview(between);
    processEventsUntil([] { return false; }, std::chrono::milliseconds(20));
    // The gap closes after the removal: the second view moves up to the place the removed one had,
    // 10 + 20 + 6.
    EXPECT_EQ(second->y(), 36);
    EXPECT_FALSE(between->isVisible());
    // A removed view is hidden but keeps its parent, so the stack still deletes it in the end, and
    // it can be put back as the next step does.
    EXPECT_EQ(between->parentWidget(), &stack) << "still its child";
    stack.insertArrangedSubview(between, 99);
    EXPECT_EQ(stack.arrangedSubviews().back(), between) << "an index past the end appends";
}

TEST_F(ThemedViewsTest, CoEditingReasonsAndStepsTakeTheirFailedOrPausedLook)
{
    CollaborationReasonView reason;
    reason.resize(360, 90);
    // The last value picks the look: false is the failed one, true the paused one.
    reason.configure({"UPLOAD FAILED", "The document could not be uploaded.", false});
    reason.show();
    EXPECT_EQ(textColour(reason.titleLabel()), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(reason.titleLabel().font(), ThemeStyles::font({OpenSansWeight::semibold, 11}));
    EXPECT_EQ(textColour(reason.descriptionLabel()), QColor(0x33, 0x33, 0x33));
    // The box is looked up once and used again after the second configure, so the view has to
    // restyle this same widget and not build a new one.
    auto* box = reason.findChild<QWidget*>("CollaborationReason-Container");
    ASSERT_TRUE(box);
    EXPECT_EQ(shownColour(*box, box->rect().center()), QColor(0xf7, 0xbb, 0xbd));
    // The view is configured again while it is showing. The new look must fully replace the old
    // one, both the title's colour and the box, or a paused reason would keep parts of the failed
    // one.
    reason.configure({"NO CONNECTION", "Waiting for the connection.", true});
    EXPECT_EQ(textColour(reason.titleLabel()), QColor(0x42, 0x97, 0xfe));
    EXPECT_EQ(reason.titleLabel().font(), ThemeStyles::font({OpenSansWeight::semibold, 11})) << "the failed font kept";
    EXPECT_EQ(shownColour(*box, box->rect().center()), QColor(0xf2, 0xf9, 0xff));
    EXPECT_NE(shownColour(reason.titleLabel(), QPoint(1, 1)), QColor(0xf7, 0xbb, 0xbd)) << "the labels are not boxes";

    CollaborationStepView step;
    step.configure(CollaborationStepCategory::processingFile, CollaborationStepState::ready(), false);
    EXPECT_EQ(textColour(step.stateLabel()), QColor(Qt::white));
    EXPECT_EQ(step.titleLabel().font(), ThemeStyles::font({OpenSansWeight::regular, 12}));
    EXPECT_EQ(step.stateLabel().font(), ThemeStyles::font({OpenSansWeight::regular, 12}));
    // The paused style is switched on and off without another configure, so the view has to bring
    // back the white badge text by itself.
    step.setPausedStyle(true);
    EXPECT_EQ(textColour(step.stateLabel()), QColor(Qt::black));
    step.setPausedStyle(false);
    EXPECT_EQ(textColour(step.stateLabel()), QColor(Qt::white));
}

TEST_F(ThemedViewsTest, APreferencesTabShowsItsStateAndWhileOffThePointerOverIt)
{
    const QColor selected(0x33, 0x33, 0x33), normal(0x8d, 0x8d, 0x8d);
    PreferencesTabBarButton tab("Drives");
    EXPECT_EQ(tab.palette().color(QPalette::ButtonText), normal);
    EXPECT_EQ(tab.font(), ThemeStyles::font({OpenSansWeight::regular, 14}));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // sendEvent delivers the event before it returns, so the new colour can be checked on the next
    // line without running the event loop.
    QApplication::sendEvent(&tab, &enter);
    EXPECT_EQ(tab.palette().color(QPalette::ButtonText), selected) << "under the pointer";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tab, &leave);
    EXPECT_EQ(tab.palette().color(QPalette::ButtonText), normal);
    tab.setOn(true);
    EXPECT_EQ(tab.palette().color(QPalette::ButtonText), selected);
    // The leave event is the one that matters here: a handler that went back to the normal colour
    // without asking whether the tab is on would leave this tab grey.
    QApplication::sendEvent(&tab, &enter);
    QApplication::sendEvent(&tab, &leave);
    EXPECT_EQ(tab.palette().color(QPalette::ButtonText), selected) << "a tab that is on keeps its look";
}

// A page that counts how often it was asked to be left, and may refuse.
class CountingPage final : public QWidget, public PreferencesTabBarItem {
public:
    explicit CountingPage(std::string title) : m_title(std::move(title)) {}
    std::string tabTitle() const override { return m_title; }
    // Calling the completion is what lets the switch go on. A refusing page just returns without
    // calling it, and the request is counted in both cases.
    void confirmLeaving(std::function<void()> completion) override
    {
        ++leaveRequests;
        if (!refusesLeaving)
            completion();
    }
    int leaveRequests = 0;
    bool refusesLeaving = false;

private:
    std::string m_title;
};

TEST_F(ThemedViewsTest, ATabActsOnThePressOnceAndARefusedSwitchLeavesTheTabsAsTheyWere)
{
    PreferencesTabBarViewController tabBar;
    auto* drives = new CountingPage("Drives");
    auto* help = new CountingPage("Help");
    // Each page is passed twice because the one object plays two parts, the widget that is shown
    // and the item that gives the title and answers for leaving.
    tabBar.setPages({{drives, drives}, {help, help}});
    tabBar.QWidget::show();
    // The object name ends in the page's index, so "Tab-1" is Help and "Tab-0" is Drives.
    auto* helpTab = tabBar.findChild<PreferencesTabBarButton*>("PreferencesTabBar-Tab-1");
    auto* drivesTab = tabBar.findChild<PreferencesTabBarButton*>("PreferencesTabBar-Tab-0");
    ASSERT_TRUE(helpTab && drivesTab);
    EXPECT_TRUE(drivesTab->isOn());
    // The press is sent without its release, so the checks that follow see whether the switch
    // already happened on the press. Drives agrees at once, which lets it finish within this call.
    QTest::mousePress(helpTab, Qt::LeftButton);
    EXPECT_EQ(tabBar.selectedIndex(), 1u) << "before the button is released";
    EXPECT_TRUE(helpTab->isOn());
    EXPECT_FALSE(drivesTab->isOn());
    QTest::mouseRelease(helpTab, Qt::LeftButton);
    // The page being left is the one asked, so opening Help must not have asked Help anything.
    EXPECT_EQ(help->leaveRequests, 0);

    // A double click as the window system delivers it: a click, then the second press as a double click.
    int presses = 0;
    // Counting starts here, after the first switch. The three mouse calls below must add up to one
    // pressed signal, the one that goes back to Drives.
    QObject::connect(drivesTab, &QToolButton::pressed, [&] { ++presses; });
    QTest::mouseClick(drivesTab, Qt::LeftButton);
    QTest::mouseDClick(drivesTab, Qt::LeftButton);
    QTest::mouseRelease(drivesTab, Qt::LeftButton);
    EXPECT_EQ(presses, 1) << "the second press of a double click does nothing";
    // Help was asked once, by the click that left it. A second press that still acted could ask
    // again.
    EXPECT_EQ(help->leaveRequests, 1);
    EXPECT_EQ(tabBar.selectedIndex(), 0u);

    drives->refusesLeaving = true;
    // The click has already reached Help's button when Drives refuses, so the button has to be put
    // back too, with its on state and its colour, and not just the selected index.
    QTest::mouseClick(helpTab, Qt::LeftButton);
    EXPECT_EQ(tabBar.selectedIndex(), 0u);
    EXPECT_TRUE(drivesTab->isOn()) << "the shown page kept the user";
    EXPECT_FALSE(helpTab->isOn());
    EXPECT_EQ(helpTab->palette().color(QPalette::ButtonText), QColor(0x8d, 0x8d, 0x8d));
}

TEST_F(ThemedViewsTest, TheCloseButtonsTintRecoloursItsIconAndAFillColoursOnlyItsView)
{
    QToolButton close;
    close.setIcon(QIcon(":/images/cross_button_ic.svg"));
    close.setIconSize(QSize(14, 14));
    // The temporary theme lives until the end of the statement, which is long enough for the call
    // to read the style.
    ThemeStyles::applyTint(*Theme().fillStyle("closeButtonStyle"), close);
    QImage icon = close.icon().pixmap(QSize(14, 14)).toImage();
    // Only the colour is compared: QColor's rgb() leaves the alpha out, so a partly transparent
    // pixel at the centre still passes.
    EXPECT_EQ(icon.pixelColor(7, 7).rgb(), QColor(0x8d, 0x8d, 0x8d).rgb()) << "the cross's centre";
    // This point lies at the left edge, halfway down, between the arms of the cross. A tint that
    // filled the whole square would give it a colour.
    EXPECT_EQ(icon.pixelColor(0, 7).alpha(), 0) << "the background stays clear";

    QWidget banner;
    banner.resize(120, 40);
    auto* label = new QLabel("Co-editing is on", &banner);
    label->setAutoFillBackground(false);
    ThemeStyles::apply(*Theme().fillStyle("collaborationBannerStyle"), banner);
    banner.show();
    EXPECT_EQ(shownColour(banner, QPoint(60, 30)), QColor(0xe2, 0xf1, 0xff));
}

}  // namespace
