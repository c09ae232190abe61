// The onboarding pages' controls on each page of both groups, and what forward, back and the checkbox
// report to the window's owner.
#include <gtest/gtest.h>

#include "Components/UIKit/Onboarding/OnboardingPagesModel.h"

namespace {

TEST(OnboardingPagesModel, ControlsFollowTheGroupAndThePage)
{
    struct Case {
        OnboardingPageGroupId group;
        int page;
        OnboardingControls expected;
    };
    using G = OnboardingPageGroupId;
    // The flags are positional. The first of them is false on the first what's new page, where
    // back leads nowhere; the other two swap on the tutorial's last page, from true, false to
    // false, true.
    const std::vector<Case> cases = {
        {G::collaborationTutorial, 0, {"How to co-edit?", "Skip tutorial", true, true, false}},
        {G::collaborationTutorial, 1, {"Continue", "Back", true, true, false}},
        {G::collaborationTutorial, 3, {"Done", "Back", true, false, true}},
        {G::collaboration, 0, {"Continue", "Back", false, true, false}},
        {G::collaboration, 1, {"Continue", "Back", true, true, false}},
        {G::collaboration, 2, {"Done", "Back", true, true, false}},
    };
    for (const auto& c : cases) {
        OnboardingPagesModel model(c.group, "2.4.1");
        // Pages are reached by stepping forward as a user would. The highest page asked for is the
        // last one, so no step here closes the window.
        for (int step = 0; step < c.page; ++step)
            model.next(false);
        EXPECT_EQ(model.currentPage(), c.page);
        EXPECT_EQ(model.controls(), c.expected) << static_cast<int>(c.group) << " page " << c.page;
    }
    EXPECT_EQ(OnboardingPagesModel(G::collaborationTutorial).pages().size(), 4u);
    EXPECT_EQ(OnboardingPagesModel(G::collaboration, "2.4.1").windowTitle(), "Orvane Desktop App 2.4.1 - What's new");
    // A one-page tutorial: its only page is first and last; the first page's titles win.
    OnboardingPagesModel single(G::collaborationTutorial, std::vector<OnboardingPage>{{"t", "d", "i"}});
    EXPECT_EQ(single.controls(), (OnboardingControls{"How to co-edit?", "Skip tutorial", true, false, true}));
}

TEST(OnboardingPagesModel, ForwardBackAndCheckboxReportInOrder)
{
    std::vector<std::string> events;
    // Both callbacks write to one list, so the checks cover their order relative to each other.
    auto record = [&](OnboardingPagesModel& model) {
        model.closeAction = [&] { events.push_back("close"); };
        model.dontShowThisAgainAction = [&](bool on) { events.push_back(on ? "dontShow:true" : "dontShow:false"); };
    };
    OnboardingPagesModel tutorial(OnboardingPageGroupId::collaborationTutorial);
    record(tutorial);
    // Skipping reports the choice before the close, so the owner can still record it while the
    // window exists.
    tutorial.back();  // skipping on page 0
    EXPECT_EQ(events, (std::vector<std::string>{"dontShow:true", "close"}));
    events.clear();
    for (int step = 0; step < 3; ++step)
        tutorial.next(false);
    tutorial.checkboxToggled(true);
    // Closing on the last page reports in the other order, close first. The value passed to next
    // is what gets reported: false here, although the checkbox was switched on just before.
    tutorial.next(false);
    EXPECT_EQ(events, (std::vector<std::string>{"dontShow:true", "close", "dontShow:false"}));

    events.clear();
    OnboardingPagesModel whatsNew(OnboardingPageGroupId::collaboration);
    record(whatsNew);
    whatsNew.back();
    EXPECT_TRUE(events.empty());
    // Two steps reach the last of three pages and the third closes. The true passed each time is
    // not reported, as this group has no such choice.
    for (int step = 0; step < 3; ++step)
        whatsNew.next(true);
    EXPECT_EQ(events, std::vector<std::string>{"close"});
}

}  // namespace
