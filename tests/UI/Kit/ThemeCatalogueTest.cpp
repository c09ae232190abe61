// The theme's catalogue without a display: every member the windows read is there once under its name
// (the four never read are left out), and the members whose targets are the co-editing views, the
// onboarding tips, the tab bars and the search location's cell hold the settings their screens rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "Components/UIKit/Theme/Theme.h"

namespace {

const ThemeColor white = ThemeColor::palette("ffffff");

TEST(ThemeCatalogue, EveryReadMemberIsThereOnceUnderItsName)
{
    const Theme theme;
    const auto names = theme.memberNames();
    // A set drops repeats, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const char* unread : {"onboardingTipStyle", "onboardingShortcutTipStyle", "shortcutTooltipTitleStyle", "shortcutTooltipTextStyle"})
        EXPECT_EQ(std::count(names.begin(), names.end(), unread), 0) << unread;
    // The members of other screens, each found through its family.
    struct Case {
        const char* member;
        bool found;
    };
    // A lookup works within one family and gives an empty optional when the name is not in it, so
    // a row passes only if the member sits in the family its screen asks. The lookups run while
    // the table is built; the loop below just reads the stored results.
    const Case cases[] = {
        {"collaborationStepStyle", theme.compoundStyle("collaborationStepStyle").has_value()},
        {"pausedCollaborationStepStyle", theme.compoundStyle("pausedCollaborationStepStyle").has_value()},
        {"failedCollaborationReasonStyle", theme.compoundStyle("failedCollaborationReasonStyle").has_value()},
        {"pausedCollaborationReasonStyle", theme.compoundStyle("pausedCollaborationReasonStyle").has_value()},
        {"searchLocationDropdownCellStyle", theme.compoundStyle("searchLocationDropdownCellStyle").has_value()},
        {"collaborationBannerStyle", theme.fillStyle("collaborationBannerStyle").has_value()},
        {"selectionIndicatorStyle", theme.fillStyle("selectionIndicatorStyle").has_value()},
        {"mainTabBarButtonStyle", theme.fillStyle("mainTabBarButtonStyle").has_value()},
        {"closeButtonStyle", theme.fillStyle("closeButtonStyle").has_value()},
        {"highlightableViewStyle", theme.highlightableViewStyle("highlightableViewStyle").has_value()},
        {"preferencesTabBarButtonStyle", theme.tabButtonStyle("preferencesTabBarButtonStyle").has_value()},
        {"collaborationOnboardingTipStyle", theme.tipPopoverStyle("collaborationOnboardingTipStyle").has_value()},
        {"openConfigureDriveOnboardingTipStyle", theme.tipPopoverStyle("openConfigureDriveOnboardingTipStyle").has_value()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.found) << c.member;
        // This checks the other side of the lookup: a member found through its family could still
        // be absent from the list of names, or be listed twice.
        EXPECT_EQ(std::count(names.begin(), names.end(), c.member), 1) << c.member;
    }
    // The name does exist, but among the tab button styles. Asking the fill styles for it has to
    // come back empty, not with a converted or default style.
    EXPECT_FALSE(theme.fillStyle("preferencesTabBarButtonStyle")) << "a member of another family";
}

TEST(ThemeCatalogue, TheConfigureDriveTipIsTheCoEditingTipWiderAndTheTipsUseTheirPartsStyles)
{
    const Theme theme;
    // Both styles are copies, so the width can be overwritten further down without touching the
    // theme.
    auto collaboration = *theme.tipPopoverStyle("collaborationOnboardingTipStyle");
    auto configure = *theme.tipPopoverStyle("openConfigureDriveOnboardingTipStyle");
    EXPECT_EQ(configure.contentWidth, 325);
    EXPECT_EQ(collaboration.contentWidth, 284);
    // With the widths made equal, one comparison of the whole structs covers the remaining
    // settings, including a field added to the style's comparison later. The widths themselves,
    // 325 and 284, have to be checked before this line, since the difference is gone afterwards.
    configure.contentWidth = collaboration.contentWidth;
    EXPECT_EQ(configure, collaboration) << "every other setting equal";
    EXPECT_EQ(collaboration.backgroundColor, ThemeColor::palette("263238"));
    // The tip holds its parts' styles by value, so these lines tie them to the separately named
    // members. A change to "onboardingTipTitleStyle" that does not reach the tip fails here,
    // though no colour or font is spelled out.
    EXPECT_EQ(collaboration.titleStyle, *theme.textStyle("onboardingTipTitleStyle"));
    EXPECT_EQ(collaboration.descriptionStyle, *theme.textStyle("onboardingTipDescriptionStyle"));
    EXPECT_EQ(collaboration.accessoryStyle, *theme.textStyle("onboardingTipAccessoryStyle"));
    EXPECT_EQ(collaboration.actionButtonStyle, *theme.actionButtonStyle("onboardingTipActionButtonStyle"));
    EXPECT_EQ(collaboration.dismissButtonStyle, *theme.actionButtonStyle("onboardingDismissButtonStyle"));
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ((std::tuple{collaboration.buttonsHeight, collaboration.descriptionToButtons, collaboration.topMargin}), (std::tuple{32.0, 12.0, 14.0}));
}

TEST(ThemeCatalogue, APausedReasonKeepsTheFailedFontsAndDescriptionAndChangesTheTitleColourAndBox)
{
    const Theme theme;
    auto failed = *theme.compoundStyle("failedCollaborationReasonStyle");
    auto paused = *theme.compoundStyle("pausedCollaborationReasonStyle");
    // Labels are kept as a list of name and style pairs, so a label is found by walking the list.
    // The name must be one that the style holds, because the entry found is read straight away.
    // The result is a copy.
    auto label = [](const CompoundStyle& style, const std::string& name) {
        return std::find_if(style.labels.begin(), style.labels.end(), [&](const auto& entry) { return entry.first == name; })->second;
    };
    // Size and weight are checked on the paused style and the colour on both: 333333 for a failed
    // title, 4297fe for a paused one.
    EXPECT_EQ(label(paused, "titleLabel").font, (FontSpec{OpenSansWeight::semibold, 11}));
    EXPECT_EQ(label(failed, "titleLabel").color, ThemeColor::palette("333333"));
    EXPECT_EQ(label(paused, "titleLabel").color, ThemeColor::palette("4297fe"));
    EXPECT_EQ(label(paused, "descriptionLabel"), label(failed, "descriptionLabel"));
    // A failed ASSERT ends the test here, before the first box is read by its index.
    ASSERT_EQ(failed.boxes.size(), 1u);
    EXPECT_EQ(failed.boxes[0].second, (BoxStyle{ThemeColor::palette("f7bbbd"), ThemeColor::palette("f7bbbd"), 1}));
    EXPECT_EQ(paused.boxes[0].second, (BoxStyle{ThemeColor::palette("f2f9ff"), ThemeColor::palette("f2f9ff"), 1}));
    // Steps: the badge's text white, black on a paused step's; both fonts regular 12.
    auto step = *theme.compoundStyle("collaborationStepStyle");
    auto pausedStep = *theme.compoundStyle("pausedCollaborationStepStyle");
    EXPECT_EQ(label(step, "stateLabel").color, white);
    EXPECT_EQ(label(pausedStep, "stateLabel").color, ThemeColor::palette("000000"));
    // Pausing a step changes the badge's text colour but not its title, so the two titles have to
    // match in full, font and colour alike.
    EXPECT_EQ(label(pausedStep, "titleLabel"), label(step, "titleLabel"));
    EXPECT_EQ(label(step, "stateLabel").font, (FontSpec{OpenSansWeight::regular, 12}));
}

TEST(ThemeCatalogue, TheSearchLocationsConnectButtonIsAnOutlineInEveryStateAndTheTabsFollowTheirState)
{
    const Theme theme;
    auto cell = *theme.compoundStyle("searchLocationDropdownCellStyle");
    // The test stops here unless there is exactly one button, as the lines below take the first
    // without searching for it.
    ASSERT_EQ(cell.actionButtons.size(), 1u);
    EXPECT_EQ(cell.actionButtons[0].first, "connectButton");
    // This is a reference into the cell, so the cell has to stay alive for as long as the outline
    // is read.
    const auto& outline = cell.actionButtons[0].second;
    // Enabled, disabled, hovered and highlighted share one white background. What makes the button
    // visible is its border and text, both 3898ec, so a fill that came in for a single state would
    // break the outline look.
    for (const auto& background : {outline.enabledBackgroundColor, outline.disabledBackgroundColor, outline.hoverBackgroundColor,
                                   outline.highlightBackgroundColor})
        EXPECT_EQ(background, white);
    EXPECT_EQ(outline.borderColor, ThemeColor::palette("3898ec"));
    EXPECT_EQ(outline.textColor, ThemeColor::palette("3898ec"));
    // These four settings are optional in a button's style, hence the dereferences. For this
    // button they have to be set: radius 3, border 1, and insets of 6 across and 2 down.
    EXPECT_EQ((std::tuple{*outline.cornerRadius, *outline.borderWidth, *outline.horizontalInset, *outline.verticalInset}),
              (std::tuple{3.0, 1.0, 6.0, 2.0}));
    for (const char* label : {"nameTextField", "statusTextField"})
        EXPECT_TRUE(std::any_of(cell.labels.begin(), cell.labels.end(), [&](const auto& entry) {
            return entry.first == label && entry.second == *theme.textStyle("tertiaryTextStyle");
        })) << label;
    // The colours stand for on and off: 333333 for the selected tab and 8d8d8d for the others. The
    // widget tests look for the same two values on a real tab button.
    auto tabs = *theme.tabButtonStyle("preferencesTabBarButtonStyle");
    EXPECT_EQ(tabs.selectedColor, ThemeColor::palette("333333"));
    EXPECT_EQ(tabs.normalColor, ThemeColor::palette("8d8d8d"));
    EXPECT_EQ(tabs.selectedFont, (FontSpec{OpenSansWeight::regular, 14}));
    EXPECT_EQ(theme.fillStyle("collaborationBannerStyle")->cornerRadius, 4.0);
}

}  // namespace
