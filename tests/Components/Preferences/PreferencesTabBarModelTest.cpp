/*
 * Drives PreferencesTabBarModel with stub pages and records what it asks to be shown. A tap or
 * reload first puts confirmLeaving to the page on display, and the move happens in that page's
 * completion, after which the model calls back with an index and a page. Because a page can hold
 * its completion, the tests can change the page list or destroy the model between question and
 * answer.
 */
#include <gtest/gtest.h>

#include "Components/Preferences/PreferencesTabBarModel.h"

namespace {

// A page that either lets the tab bar go at once or holds the question until the test answers.
class Page : public PreferencesTabBarItem {
public:
    explicit Page(std::string title, bool holdsLeaving = false) : m_title(std::move(title)), m_holds(holdsLeaving) {}
    std::string tabTitle() const override { return m_title; }
    bool hasUnsavedChanges() const override { return m_holds; }
    // A held completion is kept in pending until the test runs it; a further question replaces it.
    void confirmLeaving(std::function<void()> completion) override
    {
        ++asked;
        if (m_holds)
            pending = std::move(completion);
        else
            completion();
    }
    std::function<void()> pending;
    int asked = 0;

private:
    std::string m_title;
    bool m_holds;
};

// The callback captures this, so a TabBar must stay where it was built. The list is declared
// before the model, so it is still there while the model is destroyed.
struct TabBar {
    std::vector<std::string> shown;
    PreferencesTabBarModel model{[this](std::size_t index, PreferencesTabBarItem& page) {
        shown.push_back(std::to_string(index) + ":" + page.tabTitle());
    }};
};

}  // namespace

TEST(PreferencesTabBarModel, FirstLoadShowsTabZeroAndTapsAskTheShownPageFirst)
{
    Page drives("Drives"), preferences("Preferences", true), help("Help");
    TabBar bar;
    bar.model.reloadTabs();
    EXPECT_TRUE(bar.shown.empty()) << "no pages, nothing shown";
    bar.model.setPages({&drives, &preferences, &help});
    bar.model.reloadTabs();
    bar.model.didTapOnPage(1);
    EXPECT_EQ(bar.shown, (std::vector<std::string>{"0:Drives", "1:Preferences"}));
    EXPECT_TRUE(bar.model.hasUnsavedChanges());

    bar.model.didTapOnPage(2);
    EXPECT_EQ(bar.shown.size(), 2u) << "the page with edits holds the user until answered";
    ASSERT_TRUE(preferences.pending);
    preferences.pending();
    EXPECT_EQ(bar.shown.back(), "2:Help");
}

TEST(PreferencesTabBarModel, RemovingAnEarlierPageKeepsTheShownPageAtItsNewIndex)
{
    Page drives("Drives"), offline("Offline"), preferences("Preferences"), help("Help");
    TabBar bar;
    bar.model.setPages({&drives, &offline, &preferences, &help});
    bar.model.reloadTabs();
    bar.model.didTapOnPage(2);
    bar.model.setPages({&drives, &preferences, &help});
    bar.model.reloadTabs();
    // Dropping Offline moves Preferences from 2 to 1. Going by the old number would show Help, so
    // the reload has to find the page itself again.
    EXPECT_EQ(bar.shown.back(), "1:Preferences");
    EXPECT_EQ(bar.model.currentIndex(), 1u);
}

TEST(PreferencesTabBarModel, AnIndexThatNoLongerNamesAPageIsIgnoredNotFatal)
{
    Page drives("Drives"), offline("Offline"), preferences("Preferences", true), help("Help");
    TabBar bar;
    bar.model.setPages({&drives, &offline, &preferences, &help});
    bar.model.reloadTabs();
    bar.model.didTapOnPage(2);
    bar.model.didTapOnPage(3);  // Help, once the user answers
    ASSERT_TRUE(preferences.pending);
    bar.model.setPages({&drives, &preferences});  // the list shrank while the question was open
    // Moving it out frees pending for the question that the reload further down asks.
    auto answer = std::move(preferences.pending);
    answer();
    EXPECT_EQ(bar.shown.back(), "2:Preferences") << "nothing was selected for the stale index";
    EXPECT_FALSE(bar.model.selectTab(5));
    // The cast gives the largest std::size_t, for which a bounds check written as index + 1 <=
    // count would wrap to 0 and pass.
    EXPECT_FALSE(bar.model.selectTab(static_cast<std::size_t>(-1)));

    // A reload whose confirmation comes back after the page left the list falls back to the first tab.
    bar.model.reloadTabs();
    ASSERT_TRUE(preferences.pending);
    bar.model.setPages({&help});
    preferences.pending();
    EXPECT_EQ(bar.shown.back(), "0:Help");
}

TEST(PreferencesTabBarModel, ConfirmationsAnsweredAfterTheTabBarIsGoneDoNothing)
{
    Page drives("Drives", true), help("Help");
    std::function<void()> late;
    {
        TabBar bar;
        bar.model.setPages({&drives, &help});
        bar.model.reloadTabs();
        bar.model.didTapOnPage(1);
        // Kept outside the block, as are both pages, so the completion outlives the bar.
        late = std::move(drives.pending);
    }
    late();  // must not touch the destroyed model
    SUCCEED();
}
