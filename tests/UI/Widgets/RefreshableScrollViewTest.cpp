// The pull-to-refresh list offscreen: it rests with the top area out of sight, the user's pull past the
// threshold starts the top once, the end scrolls the area away again, and scrolling past the document's
// bottom starts the bottom; placing the view itself starts nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QScrollBar>

#include "UI/Kit/Refresh/RefreshableScrollView.h"
#include "UI/Kit/Refresh/ScrollViewRefreshIndicator.h"
#include "tests/support/QtWidgetTests.h"

namespace {

TEST(RefreshableScrollView, APullPastTheThresholdStartsTheTopOnceAndTheBottomStartsPastTheDocument)
{
    offscreenApplication();
    RefreshableScrollView view;
    auto* document = new QWidget;
    document->setFixedHeight(300);
    view.setDocument(document);
    view.resize(200, 100);
    view.show();
    QApplication::processEvents();
    std::vector<RefreshableSide> started;
    view.setOnRefresh([&](RefreshableSide side) { started.push_back(side); });
    EXPECT_EQ(view.visibleTop(), 0);

    view.scrollToVisibleTop(-40);  // the view placing itself
    EXPECT_TRUE(started.empty());
    auto& bar = *view.verticalScrollBar();
    bar.setValue(bar.value() + 30);  // the user: 10 beyond the top, not yet 30 % of 65
    EXPECT_TRUE(started.empty());
    bar.setValue(bar.value() - 15);  // 25 beyond
    EXPECT_EQ(started, std::vector<RefreshableSide>{RefreshableSide::top});
    EXPECT_TRUE(view.topIndicatorView().isAnimating());
    bar.setValue(bar.value() - 5);  // already refreshing
    EXPECT_EQ(started.size(), 1u);

    view.endRefreshing(RefreshableSide::top);
    EXPECT_FALSE(view.topIndicatorView().isAnimating());
    EXPECT_EQ(view.visibleTop(), 0);
    EXPECT_EQ(view.refreshingSides(), RefreshableSide::none);

    bar.setValue(bar.maximum());
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started.back(), RefreshableSide::bottom);
    EXPECT_TRUE(view.bottomIndicatorView().isAnimating());
    view.endRefreshing(RefreshableSide::both);
    EXPECT_FALSE(view.bottomIndicatorView().isAnimating());
}

}  // namespace

// A side's area is there only while the user may reach it: refreshable and wanted, or refreshing. A list
// that pages at its bottom only has no top area (its document's top is the view's top), and its bottom
// area goes once the owner wants no more, though not before the refresh that runs ended.
TEST(RefreshableScrollView, ASidesAreaIsThereOnlyWhileTheSideMayStartOrRefreshes)
{
    offscreenApplication();
    RefreshableScrollView view;
    auto* document = new QWidget;
    document->setFixedHeight(300);
    view.setDocument(document);
    view.resize(200, 100);
    view.show();
    bool more = true;
    view.setRefreshableSides(RefreshableSide::bottom);
    view.setShouldRefresh([&](RefreshableSide sides) { return contains(sides, RefreshableSide::bottom) && more; });
    QApplication::processEvents();
    EXPECT_TRUE(view.topIndicatorView().isHidden());
    EXPECT_FALSE(view.bottomIndicatorArea().isHidden());
    auto& bar = *view.verticalScrollBar();
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(view.visibleTop(), 0);
    bar.setValue(0);
    EXPECT_EQ(view.refreshingSides(), RefreshableSide::none) << "no top to pull";

    bar.setValue(bar.maximum());
    EXPECT_EQ(view.refreshingSides(), RefreshableSide::bottom);
    more = false;
    view.updateIndicatorAreas();
    EXPECT_FALSE(view.bottomIndicatorArea().isHidden()) << "the refresh that runs keeps its area";
    view.endRefreshing(RefreshableSide::bottom);
    EXPECT_TRUE(view.bottomIndicatorArea().isHidden());
    QApplication::processEvents();
    bar.setValue(bar.maximum());
    EXPECT_EQ(view.visibleTop() + view.viewport()->height(), 300) << "the document's end is the view's end";
    EXPECT_EQ(view.refreshingSides(), RefreshableSide::none);

    more = true;
    view.updateIndicatorAreas();
    EXPECT_FALSE(view.bottomIndicatorArea().isHidden());
}
