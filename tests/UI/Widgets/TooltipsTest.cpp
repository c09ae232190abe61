// The tooltips offscreen: the delayed tooltip centre (a withdrawn request never appears, a second request
// replaces the first, a window that went takes its pending tooltip with it, the window's place by the
// point) and the popover tooltips (title line or none, clicks only when clickable, one at a time).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"
#include "UI/Kit/Tooltips/PopoverTooltipView.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Kit/Tooltips/TooltipCenter.h"
#include "tests/support/QtWidgetTests.h"

using namespace std::chrono_literals;

namespace {

std::unique_ptr<QWidget> label(const char* name)
{
    auto made = std::make_unique<QLabel>(name);
    made->setObjectName(name);
    made->setFixedSize(120, 30);
    return made;
}

// Made before the fixture's widgets.
struct WithApplication {
    WithApplication() { offscreenApplication(); }
};

class Tooltips : public testing::Test, private WithApplication {
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 400, 300);
        window.show();
        center.setWindow(&window);
    }
    QWidget window;
    TooltipCenter center{50ms};
};

TEST_F(Tooltips, AWithdrawnRequestNeverAppearsAndASecondRequestReplacesTheFirst)
{
    QPointer<QWidget> first = label("First").release();
    center.show(std::unique_ptr<QWidget>(first.data()), QPoint(20, 20));
    EXPECT_TRUE(center.isPending());
    center.hide();
    EXPECT_FALSE(first);  // dropped with the request
    EXPECT_FALSE(center.isPending());

    QPointer<QWidget> second = label("Second").release();
    center.show(std::unique_ptr<QWidget>(second.data()), QPoint(20, 20));
    QPointer<QWidget> third = label("Third").release();
    center.show(std::unique_ptr<QWidget>(third.data()), QPoint(40, 30));
    EXPECT_FALSE(second);
    ASSERT_TRUE(processEventsUntil([&] { return center.isShown(); }));
    EXPECT_EQ(center.shownTooltip(), third.data());
    EXPECT_EQ(center.contentsWindow().objectName(), "Tooltips-Window");
    const QPoint point = window.mapToGlobal(QPoint(40, 30));
    EXPECT_EQ(center.contentsWindow().pos(), point + QPoint(10, 10));

    center.hide();
    EXPECT_FALSE(center.isShown());
    EXPECT_FALSE(third);
}

// A tooltip the caller keeps is lent, not handed over: taken away it is hidden and parentless again and
// can be shown once more; the centre going first gives it back, and the caller deleting it while shown
// takes it away.
TEST_F(Tooltips, AKeptTooltipIsLentForEachShowingAndGivenBackWhenTakenAway)
{
    auto kept = label("Kept");
    center.show(*kept, QPoint(20, 20));
    ASSERT_TRUE(processEventsUntil([&] { return center.isShown(); }));
    EXPECT_EQ(center.shownTooltip(), kept.get());
    EXPECT_EQ(kept->window(), &center.contentsWindow());
    center.hide();
    EXPECT_FALSE(center.isShown());
    EXPECT_EQ(kept->parentWidget(), nullptr) << "given back";
    EXPECT_FALSE(kept->isVisible());

    QPointer<QWidget> handedOver = label("HandedOver").release();
    center.show(std::unique_ptr<QWidget>(handedOver.data()), QPoint(20, 20));
    center.show(*kept, QPoint(30, 30));  // replaces the pending one, which goes
    EXPECT_FALSE(handedOver);
    ASSERT_TRUE(processEventsUntil([&] { return center.isShown(); }));
    EXPECT_EQ(center.shownTooltip(), kept.get());
    center.hide();
    {
        TooltipCenter other{10ms};
        other.setWindow(&window);
        auto second = label("Second");
        other.show(*second, QPoint(5, 5));
        ASSERT_TRUE(processEventsUntil([&] { return other.isShown(); }));
        second.reset();  // the caller deletes it while shown
        EXPECT_EQ(other.shownTooltip(), nullptr);
        other.show(*kept, QPoint(5, 5));
        ASSERT_TRUE(processEventsUntil([&] { return other.isShown(); }));
    }  // the centre goes first
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->parentWidget(), nullptr);
}

TEST_F(Tooltips, ATooltipPendingWhenItsWindowGoesNeverAppears)
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    center.setWindow(owner.get());
    center.show(label("Orphan"), QPoint(5, 5));
    owner.reset();
    ASSERT_TRUE(processEventsUntil([&] { return !center.isPending(); }));
    EXPECT_FALSE(center.isShown());
    EXPECT_EQ(center.shownTooltip(), nullptr);
    // The window is made once and kept for the next tooltip.
    center.setWindow(&window);
    center.show(label("Next"), QPoint(5, 5));
    ASSERT_TRUE(processEventsUntil([&] { return center.isShown(); }));
}

TEST_F(Tooltips, PopoverTooltipsHaveATitleLineOnlyWithATitleAndAnswerClicksOnlyWhenClickable)
{
    PopoverTooltipCenter popovers(ThemeProvider::create());
    int clicks = 0;
    int styled = 0;
    QPointer<PopoverTooltipViewController> tooltip = new PopoverTooltipViewController;
    PopoverTooltipProperties properties;
    properties.message = "<b>Files</b> that could not be uploaded";
    properties.onMouseDown = [&] { ++clicks; };
    properties.style = [&](const ThemeProvider&, PopoverTooltipViewController&) { ++styled; };
    popovers.showTooltip(tooltip, window, std::nullopt, properties);
    EXPECT_TRUE(popovers.isShown());
    EXPECT_EQ(styled, 1);
    EXPECT_EQ(tooltip->titleHeight(), 0);
    EXPECT_EQ(tooltip->descriptionTop(), 0);
    EXPECT_EQ(tooltip->descriptionLabel().textFormat(), Qt::PlainText);
    EXPECT_EQ(tooltip->descriptionLabel().text(), "<b>Files</b> that could not be uploaded");
    EXPECT_EQ(tooltip->contentView().cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(&tooltip->contentView(), Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    // Shown above the anchor (the top edge by default).
    EXPECT_LE(popovers.popover().geometry().bottom(), window.mapToGlobal(QPoint(0, 0)).y());

    properties.title = "Skipped files";
    properties.isClickable = true;
    properties.edge = PopoverTooltipEdge::bottom;
    popovers.showTooltip(tooltip, window, QRect(10, 10, 20, 20), properties);
    EXPECT_EQ(tooltip->titleHeight(), PopoverTooltipViewController::kTitleHeight);
    EXPECT_EQ(tooltip->descriptionTop(), PopoverTooltipViewController::kDescriptionTop);
    EXPECT_EQ(tooltip->contentView().cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&tooltip->contentView(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_GE(popovers.popover().geometry().top(), window.mapToGlobal(QPoint(0, 30)).y());

    // One at a time: a new tooltip replaces the shown one.
    auto* next = new PopoverTooltipViewController;
    popovers.showTooltip(next, window, std::nullopt, properties);
    EXPECT_FALSE(tooltip);
    EXPECT_EQ(popovers.tooltip(), next);
    bool closed = false;
    next->setOnClose([&] { closed = true; });
    next->closeAction();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(popovers.isShown());
}

}  // namespace
