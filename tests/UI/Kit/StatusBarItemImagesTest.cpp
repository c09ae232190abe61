// The status item's image names, tooltip texts and the sync status's state, as tables of cases.
#include <gtest/gtest.h>

#include "Components/UIKit/StatusBar/StatusBarItemImages.h"

// The name is built in a fixed order: the state's word, the connection mark, the update mark, then
// the dark suffix, so state 2 with both flags gives "status_bar_idle_poor_connection_update_dark".
// A number outside the known states gives no name at all, whatever the flags: -1 with both set is
// still nullopt.
TEST(StatusBarItemImages, ImageNameOfEveryStateWithItsMarks)
{
    struct Case {
        int state;
        bool poor;
        bool update;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {2, false, false, "status_bar_idle_dark"},
        {2, true, true, "status_bar_idle_poor_connection_update_dark"},
        {1, true, false, "status_bar_sync_poor_connection_dark"},
        {4, false, true, "status_bar_error_update_dark"},
        // The offline and disabled states never carry the connection mark.
        {3, true, true, "status_bar_offline_update_dark"},
        {3, false, false, "status_bar_offline_dark"},
        {0, true, false, "status_bar_sync_disabled_dark"},
        {0, true, true, "status_bar_sync_disabled_update_dark"},
        {5, false, false, std::nullopt},
        {-1, true, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusBarItemImages::imageName(c.state, c.poor, c.update), c.name) << c.state;
}

TEST(StatusBarItemImages, TooltipNamesBuildTypeOnlyWhenGivenAndReplacesTheSecondLine)
{
    // An empty build type has to read the same as a missing one. Both end right after the version,
    // with no trailing space where the type would stand.
    nlohmann::json withType = {{"CFBundleShortVersionString", "3.1"}, {"OrvaneBuildType", "QA"}};
    nlohmann::json emptyType = {{"CFBundleShortVersionString", "3.1"}, {"OrvaneBuildType", ""}};
    nlohmann::json noType = {{"CFBundleShortVersionString", "3.1"}};
    EXPECT_EQ(StatusBarItemImages::tooltipBaseText("Orvane", withType), "Orvane v.3.1 QA");
    EXPECT_EQ(StatusBarItemImages::tooltipBaseText("Orvane", emptyType), "Orvane v.3.1");
    EXPECT_EQ(StatusBarItemImages::tooltipBaseText("Orvane", noType), "Orvane v.3.1");
    // The same base goes into both calls below. A status is joined to the base, not to the last
    // tooltip, so "Up to date" takes the place of "Syncing" and no third line grows.
    auto base = StatusBarItemImages::tooltipBaseText("Orvane", withType);
    EXPECT_EQ(StatusBarItemImages::tooltipText(base, "Syncing"), "Orvane v.3.1 QA\nSyncing");
    EXPECT_EQ(StatusBarItemImages::tooltipText(base, "Up to date"), "Orvane v.3.1 QA\nUp to date");
}

TEST(StatusBarItemImages, SyncStatusSetsTheStateByTheTable)
{
    using State = OVStatusBarItemViewState;
    struct Case {
        int status;
        int newSkipped;
        std::optional<State> state;
    };
    // Newly skipped items turn the idle statuses 3 and 5 into an error, but do not override status
    // 4: with 3 skipped it stays syncDisabled. An unknown status gives nullopt and not a default
    // state.
    const Case cases[] = {
        {0, 0, State::syncing},      {1, 0, State::error},   {2, 0, State::offline},
        {3, 0, State::idle},         {3, 2, State::error},   {5, 0, State::idle},
        {5, 1, State::error},        {4, 3, State::syncDisabled},
        {6, 0, std::nullopt},        {-1, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusBarItemImages::viewStateForSyncStatus({c.status, "", c.newSkipped}), c.state)
            << c.status << "/" << c.newSkipped;
}
