// The pull-to-refresh decision without a display: which side a scroll starts, at which depth, and that a
// refreshing, unrefreshable or unwanted side does not start.
#include <gtest/gtest.h>

#include "Components/UIKit/Refresh/RefreshTrigger.h"

TEST(RefreshTrigger, TheTopStartsPastAThirdOfItsIndicatorTheBottomAtOnce)
{
    struct Case {
        double top;
        std::optional<RefreshableSide> started;
    };
    // A 300-point document in a 100-point view.
    const Case cases[] = {
        {0, std::nullopt},                       // at the top
        {-19, std::nullopt},                     // not yet 30 % of 65
        {-19.5, RefreshableSide::top},           // exactly the threshold
        {100, std::nullopt},                     // in the middle
        {200, std::nullopt},                     // the bottom exactly reached
        {201, RefreshableSide::bottom},          // one point beyond it
    };
    for (const auto& c : cases) {
        RefreshTrigger trigger;
        EXPECT_EQ(trigger.scrolled(c.top, 100, 300), c.started) << c.top;
    }
}

TEST(RefreshTrigger, ARefreshingSideStartsAgainOnlyAfterItEndedAndUnwantedSidesNever)
{
    RefreshTrigger trigger;
    EXPECT_EQ(trigger.scrolled(-30, 100, 300), RefreshableSide::top);
    EXPECT_EQ(trigger.scrolled(-40, 100, 300), std::nullopt);  // already refreshing
    EXPECT_EQ(trigger.scrolled(250, 100, 300), RefreshableSide::bottom);
    EXPECT_EQ(trigger.refreshingSides(), RefreshableSide::both);
    EXPECT_EQ(trigger.endRefreshing(RefreshableSide::top), RefreshableSide::top);
    EXPECT_EQ(trigger.endRefreshing(RefreshableSide::top), RefreshableSide::none);  // not refreshing any more
    EXPECT_EQ(trigger.refreshingSides(), RefreshableSide::bottom);
    EXPECT_EQ(trigger.scrolled(-40, 100, 300), RefreshableSide::top);

    RefreshTrigger topOnly;
    topOnly.setRefreshableSides(RefreshableSide::top);
    EXPECT_EQ(topOnly.scrolled(250, 100, 300), std::nullopt);
    RefreshTrigger unwanted;
    unwanted.setShouldRefresh([](RefreshableSide side) { return side == RefreshableSide::bottom; });
    EXPECT_EQ(unwanted.scrolled(-40, 100, 300), RefreshableSide::top);  // asked for either side, as the list is
    RefreshTrigger never;
    never.setShouldRefresh([](RefreshableSide) { return false; });
    EXPECT_EQ(never.scrolled(-40, 100, 300), std::nullopt);
}
