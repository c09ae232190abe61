/*
 * Looks up styles by member name in twelve tables, one for each kind of style. Every table is a
 * function-local static built on its first use from a few base styles that are copied and
 * adjusted, so a change to a base reaches the styles copied from it afterwards. The compound and
 * tip styles take their parts from the text, button title and action button tables by name, which
 * makes those names internal references too. The Theme methods return copies, and memberNames
 * walks the same tables in a fixed order.
 */
#include "Components/UIKit/Theme/Theme.h"

#include <map>
#include <utility>

namespace {

using W = OpenSansWeight;

// Colours are given as six hexadecimal digits without a leading "#".
ThemeColor rgb(std::string_view code) { return ThemeColor::palette(code); }
// An empty colour or font means the style does not set it. The two flags are positional: the third
// argument is aqua, the fourth alignLeft, so left alignment can't be passed without spelling out
// aqua.
TextStyle makeText(std::optional<ThemeColor> color, std::optional<FontSpec> font, bool aqua = true, bool alignLeft = false)
{
    TextStyle style;
    style.color = color;
    style.font = font;
    style.aqua = aqua;
    style.alignLeft = alignLeft;
    return style;
}
// Fields not named here, such as the font and the text padding, keep the defaults of
// ButtonTitleStyle.
ButtonTitleStyle makeTitle(ThemeColor color, std::optional<double> baselineOffset, bool pointingHandCursor = false)
{
    ButtonTitleStyle style;
    style.color = color;
    style.baselineOffset = baselineOffset;
    style.pointingHandCursor = pointingHandCursor;
    return style;
}
// Works on a copy and replaces the alpha instead of multiplying it, so the base colour stays as it
// was.
ThemeColor withAlpha(ThemeColor color, double alpha)
{
    color.alpha = alpha;
    return color;
}
// These two are set up during static initialisation, while the tables wait for their first call. A
// static initialiser in another source file must not ask for a style, since it could run before
// these colours are set.
const ThemeColor kWhite = rgb("ffffff");
const ThemeColor kBlack = rgb("000000");

// text style (colour, size): the colour, regular at the size, light look.
TextStyle text(std::string_view color, double size) { return makeText(rgb(color), FontSpec{W::regular, size}); }
// label style (colour, weight, size): also left-aligned.
TextStyle label(ThemeColor color, W weight, double size)
{
    // The first true keeps aqua at its usual value; the second is the left alignment.
    return makeText(color, FontSpec{weight, size}, true, true);
}
// tooltip text (weight): black at 12.
TextStyle tooltip(W weight) { return makeText(kBlack, FontSpec{weight, 12}); }
// base + font, base + colour.
TextStyle withFont(TextStyle base, W weight, double size)
{
    // Replaces weight and size together and keeps everything else of the base, including its
    // border, alignment and shrinking minimum.
    base.font = FontSpec{weight, size};
    return base;
}
TextStyle withColor(TextStyle base, ThemeColor color)
{
    // Replaces the colour alone. Being given a copy, it can be nested with withFont in either
    // order with the same result.
    base.color = color;
    return base;
}
// bordered input: the base with a rounded #cccccc border.
TextStyle bordered(TextStyle base)
{
    // The scroll view style below repeats these three values by hand, so a change here needs one
    // there to keep the two borders alike.
    base.border = BorderSpec{3, 1, rgb("cccccc")};
    return base;
}

// Scans in table order for an exact, case-sensitive match and returns a copy. The first of two
// equal names would win and hide the second. An unknown name gives nothing, not a default style.
template <typename Style>
std::optional<Style> find(const std::vector<std::pair<std::string, Style>>& styles, std::string_view member)
{
    for (const auto& [name, style] : styles)
        if (name == member)
            return style;
    return std::nullopt;
}

using TextStyles = std::vector<std::pair<std::string, TextStyle>>;

// A vector of pairs keeps the order in which the styles are written, which memberNames reports; a
// map would sort them.
const TextStyles& textStyles()
{
    // The lambda runs once, on the first call, and C++ makes concurrent first calls wait for it.
    // The returned reference stays valid until the program's static objects are destroyed.
    static const TextStyles styles = [] {
        // The three bases of most entries below: the dark grey at 14 and 12, and the lighter grey
        // at 12.
        const TextStyle primary = text("333333", 14);
        const TextStyle secondary = text("8d8d8d", 12);
        const TextStyle tertiary = text("333333", 12);
        TextStyle headerTitle = withFont(primary, W::regular, 20);
        // Allows the title to shrink from 20 to 16. Styles copied from this one with withFont
        // inherit the minimum.
        headerTitle.shrinkToFitMinimum = 16;
        // A copy, so the alignment and truncation set here do not reach the entries that use the
        // primary style itself.
        TextStyle optionsFaceLabel = primary;
        optionsFaceLabel.alignLeft = true;
        optionsFaceLabel.truncatesTail = true;
        TextStyle onboardingTipDescription = label(kWhite, W::regular, 12);
        onboardingTipDescription.lineSpacing = 2;
        // The false turns aqua off for the three alert labels. The path and checkbox labels also
        // leave the colour unset.
        TextStyle alertSubtitle = makeText(rgb("8d8d8d"), FontSpec{W::semibold, 11}, false);
        TextStyle alertPath = makeText(std::nullopt, FontSpec{W::semibold, 13}, false);
        TextStyle alertCheckbox = makeText(std::nullopt, FontSpec{W::regular, 13}, false);
        // The later copies depend on this order: border and placeholder colour are set before
        // loginError is taken from it.
        TextStyle login = bordered(withFont(primary, W::regular, 14));
        login.placeholderColor = rgb("8d8d8d");
        TextStyle loginError = login;
        // The border exists because bordered() set it on login; without that there would be no
        // value to recolour. Everything else matches the normal login field.
        loginError.border->color = rgb("e44a40");
        // The login field's look at size 12 instead of 14.
        TextStyle search = bordered(withFont(primary, W::regular, 12));
        search.placeholderColor = rgb("8d8d8d");
        // Sets neither colour nor font, so this style carries little more than its border.
        TextStyle scrollView = makeText(std::nullopt, std::nullopt);
        scrollView.border = BorderSpec{3, 1, rgb("cccccc")};
        TextStyle contactSupportScrollView = scrollView;
        // The one difference from the other scroll view style.
        contactSupportScrollView.aqua = false;
        const TextStyle connectionDetailsUpdated = tertiary;
        // Names must be unique within the table. Several are also looked up by compoundStyles and
        // tipPopoverStyles, so renaming or removing an entry means searching this file for its
        // name.
        return TextStyles{
            {"primaryTextStyle", primary},
            {"secondaryTextStyle", secondary},
            {"tertiaryTextStyle", tertiary},
            {"linkTextFieldStyle", tertiary},  // and the link text in #2189d2 (applied by the link field)
            {"headerTitleStyle", headerTitle},
            {"aboutVersionLabelStyle", withFont(tertiary, W::regular, 12)},
            {"aboutCopyrightLabelStyle", withFont(tertiary, W::regular, 11)},
            {"aboutHeaderTitleStyle", withFont(primary, W::regular, 20)},
            {"contactSupportLabelStyle", primary},
            {"contactSupportTextViewStyle", text("333333", 14)},
            {"contactSupportScrollViewStyle", contactSupportScrollView},
            {"contactSupportTextFieldStyle", bordered(primary)},
            {"contactSupportPromptStyle", withFont(secondary, W::regular, 14)},
            {"contactSupportTitleStyle", withFont(primary, W::regular, 18)},
            {"advancedTitleLabelStyle", withFont(headerTitle, W::semibold, 20)},
            {"connectionDetailsTitleLabelStyle", [&] {
                 // The later font replaces whatever the shrinking left.
                 auto style = withFont(headerTitle, W::bold, 18);
                 // withFont keeps the minimum of 16 inherited from the header title, so it has to
                 // be cleared by hand. The advanced title above has no such step and still shrinks
                 // to 16.
                 style.shrinkToFitMinimum.reset();
                 return style;
             }()},
            {"connectionDetailsUpdatedLabelStyle", connectionDetailsUpdated},
            {"connectionDetailsFailedLabelStyle", withColor(connectionDetailsUpdated, rgb("d0021b"))},
            {"configureDriveErrorLabelStyle", text("e44a40", 12)},
            {"configureLabelTextFieldStyle", bordered(primary)},
            {"configureCloudStartPathTextFieldStyle", bordered(primary)},
            {"configureDriveDomainStyle", withFont(secondary, W::regular, 14)},
            {"configureDriveTitleStyle", withFont(primary, W::regular, 18)},
            {"tooltipTitleStyle", tooltip(W::bold)},
            {"tooltipTextStyle", tooltip(W::regular)},
            {"popoverTooltipTitleStyle", label(kWhite, W::bold, 12)},
            {"popoverTooltipDescriptionStyle", label(kWhite, W::regular, 12)},
            {"progressMessageStyle", text("333333", 20)},
            {"confirmationTitleStyle", text("333333", 20)},
            {"confirmationMessageStyle", text("333333", 14)},
            {"alertTitleStyle", withFont(primary, W::semibold, 14)},
            {"alertDescriptionStyle", withFont(withColor(secondary, rgb("6d7782")), W::regular, 13)},
            {"alertSubtitleStyle", alertSubtitle},
            {"alertPathLabelStyle", alertPath},
            {"alertCheckboxLabelStyle", alertCheckbox},
            {"collaborationDropdownFaceLabelStyle", withColor(withFont(optionsFaceLabel, W::semibold, 13), kWhite)},
            {"helpDescriptionStyle", secondary},
            {"mainTabBarTitleStyle", primary},
            {"mainTabBarStatusStyle", withColor(tertiary, rgb("5f5f5f"))},
            {"preferencesLabelStyle", tertiary},  // a two-state field: enabled #333333, disabled the system's
            {"preferencesSubtitleStyle", withFont(primary, W::semibold, 14)},
            {"bandwidthLimitsLabelStyle", withFont(secondary, W::regular, 10)},
            {"preferencesTextFieldStyle", bordered(tertiary)},
            {"loginTitleStyle", withFont(primary, W::regular, 20)},
            {"loginSubtitleLabelStyle", withFont(primary, W::regular, 18)},
            {"loginInfoLabelStyle", withFont(secondary, W::regular, 14)},
            {"loginSecondaryInfoLabelStyle", tertiary},
            {"loginLabelStyle", primary},
            {"loginErrorLabelStyle", withColor(tertiary, rgb("e44a40"))},
            {"loginTextFieldStyle", login},
            {"loginTextFieldErrorStyle", loginError},
            {"loginScrollViewStyle", scrollView},
            {"searchTextFieldStyle", search},
            {"searchFilterTextFieldStyle", withColor(withFont(primary, W::semibold, 12), kBlack)},
            {"searchDropdownFaceLabelStyle", tertiary},
            {"disabledSearchDropdownFaceLabelStyle", withColor(tertiary, withAlpha(rgb("333333"), 0.5))},
            {"languageDropdownFaceLabelStyle", tertiary},
            {"optionsDropdownFaceLabelStyle", optionsFaceLabel},
            {"homeTitleTextFieldStyle", withFont(primary, W::bold, 14)},
            {"onboardingTitleStyle", label(kBlack, W::semibold, 14)},
            {"onboardingDescriptionStyle", label(kBlack, W::regular, 12)},
            {"onboardingTipTitleStyle", label(kWhite, W::semibold, 14)},
            {"onboardingTipDescriptionStyle", onboardingTipDescription},
            {"onboardingTipAccessoryStyle", label(kWhite, W::regular, 10)},
        };
    }();
    return styles;
}

using ButtonTitleStyles = std::vector<std::pair<std::string, ButtonTitleStyle>>;

// Built once like the text styles, and read by name from compoundStyles.
const ButtonTitleStyles& buttonTitleStyles()
{
    static const ButtonTitleStyles styles = [] {
        // The second argument is the baseline offset. Styles copied from link or secondary inherit
        // 2.0, whereas the primary title sets no offset at all.
        const ButtonTitleStyle link = makeTitle(rgb("2189d2"), 2.0);
        const ButtonTitleStyle secondary = makeTitle(rgb("8d8d8d"), 2.0);
        const ButtonTitleStyle primary = makeTitle(rgb("333333"), std::nullopt);
        ButtonTitleStyle secondaryWithAlignmentFix = secondary;
        // Moves the text 2 to the left of the plain secondary title; colour and baseline offset
        // stay the same.
        secondaryWithAlignmentFix.textPaddingLeft = -2;
        secondaryWithAlignmentFix.textPaddingTop = 0;
        // Starts from link, so it keeps the blue and the baseline offset of 2.0 and adds the hand
        // cursor and the padding.
        ButtonTitleStyle help = link;
        help.pointingHandCursor = true;
        help.textPaddingLeft = -2;
        help.textPaddingTop = 0;
        // Taken after help is finished, so it inherits the cursor and both paddings. Copying
        // earlier would lose them.
        ButtonTitleStyle preferencesHoverable = help;
        preferencesHoverable.styledTitleWhenDisabled = true;
        preferencesHoverable.font = FontSpec{W::semibold, 13};
        // Made afresh, not copied from link: the same blue and the hand cursor, but no baseline
        // offset and no padding adjustment.
        ButtonTitleStyle helpdesk = makeTitle(rgb("2189d2"), std::nullopt, true);
        ButtonTitleStyle mainTabBarUpdate = secondary;
        // Keeps the secondary title's baseline offset and changes the grey alone.
        mainTabBarUpdate.color = rgb("5f5f5f");
        // Link and secondary are each listed under a second, login name, so changing either base
        // changes the login buttons too.
        return ButtonTitleStyles{
            {"linkButtonStyle", link},
            {"primaryButtonStyle", primary},
            {"secondaryButtonStyle", secondary},
            {"secondaryButtonStyleWithAlignmentFix", secondaryWithAlignmentFix},
            {"helpButtonStyle", help},
            {"preferencesHoverableButtonStyle", preferencesHoverable},
            {"helpdeskButtonStyle", helpdesk},
            {"mainTabBarUpdateStyle", mainTabBarUpdate},
            {"loginSecondaryButtonStyle", link},
            {"loginTertiaryButtonStyle", secondary},
        };
    }();
    return styles;
}

using ActionButtonStyles = std::vector<std::pair<std::string, ActionButtonStyle>>;

// Each style starts either from a default ActionButtonStyle, whose unset fields keep their default
// values, or from a copy of a finished style.
const ActionButtonStyles& actionButtonStyles()
{
    static const ActionButtonStyles styles = [] {
        // The base of the confirm, save and next buttons. Copies are taken by value further down,
        // so an adjustment meant for all of them has to be made before the first copy.
        ActionButtonStyle action;
        action.enabledBackgroundColor = rgb("3898ec");
        // The enabled blue at half opacity, so a disabled button lets its background show through.
        action.disabledBackgroundColor = withAlpha(rgb("3898ec"), 0.5);
        action.hoverBackgroundColor = rgb("40a2f0");
        action.highlightBackgroundColor = rgb("cecece");
        action.textColor = kWhite;
        action.textFont = FontSpec{W::regular, 12};
        ActionButtonStyle secondary;
        // One white for all four states: the background never reacts to the pointer, and a
        // disabled button is told apart by its half-transparent text.
        secondary.enabledBackgroundColor = secondary.disabledBackgroundColor = secondary.hoverBackgroundColor =
            secondary.highlightBackgroundColor = kWhite;
        // Zero insets leave no room around the text, which is also aligned to the right.
        secondary.horizontalInset = 0;
        secondary.verticalInset = 0;
        secondary.textColor = rgb("4a90e2");
        secondary.disabledTextColor = withAlpha(rgb("4a90e2"), 0.5);
        secondary.textFont = FontSpec{W::regular, 12};
        secondary.alignRight = true;
        ActionButtonStyle skipped;
        skipped.enabledBackgroundColor = kWhite;
        skipped.borderColor = rgb("d0021b");
        skipped.cornerRadius = 4;
        skipped.borderWidth = 1;
        skipped.textColor = rgb("d0021b");
        skipped.disabledBackgroundColor = kWhite;
        // Hovered and pressed look alike: the border's red at 5 percent opacity.
        skipped.hoverBackgroundColor = skipped.highlightBackgroundColor = withAlpha(rgb("d0021b"), 0.05);
        skipped.horizontalInset = 18;
        skipped.verticalInset = 6;
        skipped.textFont = FontSpec{W::regular, 12};
        // An unchanged copy with its own name, from which the alert's confirm button is derived.
        ActionButtonStyle confirm = action;
        ActionButtonStyle cancel;
        cancel.borderColor = rgb("cecece");
        cancel.borderWidth = 1;
        cancel.enabledBackgroundColor = rgb("f7f7f7");
        cancel.disabledBackgroundColor = withAlpha(rgb("f7f7f7"), 0.5);
        // The same as the enabled background, so hovering changes nothing; pressing turns the
        // button into the colour of its border.
        cancel.hoverBackgroundColor = rgb("f7f7f7");
        cancel.highlightBackgroundColor = rgb("cecece");
        cancel.textColor = rgb("333333");
        cancel.textFont = FontSpec{W::regular, 12};
        ActionButtonStyle alertConfirm = confirm;
        alertConfirm.verticalInset = 8;
        alertConfirm.textFont = FontSpec{W::semibold, 13};
        ActionButtonStyle alertCancel = cancel;
        // Only the enabled background becomes white. Hover keeps the inherited #f7f7f7, so unlike
        // the plain cancel button this one reacts to the pointer.
        alertCancel.enabledBackgroundColor = kWhite;
        alertCancel.verticalInset = 8;
        alertCancel.textFont = FontSpec{W::semibold, 13};
        // Ends up like alertCancel except for the font size, 12 instead of 13. It is copied from
        // cancel, so changes to alertCancel do not carry over.
        ActionButtonStyle collaborationCancel = cancel;
        collaborationCancel.enabledBackgroundColor = kWhite;
        collaborationCancel.textFont = FontSpec{W::semibold, 12};
        collaborationCancel.verticalInset = 8;
        ActionButtonStyle save = action;
        // The same insets, 8 and 40, are given to contactSupportCancel below.
        save.verticalInset = 8;
        save.horizontalInset = 40;
        // Sets no background colour in any state; the copy for contact support fills them in.
        ActionButtonStyle tertiary;
        tertiary.textColor = rgb("333333");
        tertiary.textFont = FontSpec{W::regular, 12};
        tertiary.borderWidth = 0;
        ActionButtonStyle contactSupportCancel = tertiary;
        contactSupportCancel.verticalInset = 8;
        contactSupportCancel.horizontalInset = 40;
        // White with alpha 0 in all four states, so what lies behind the button shows through and
        // only its text is seen.
        contactSupportCancel.hoverBackgroundColor = contactSupportCancel.highlightBackgroundColor =
            contactSupportCancel.enabledBackgroundColor = contactSupportCancel.disabledBackgroundColor = withAlpha(kWhite, 0);
        ActionButtonStyle onboardingNext = action;
        onboardingNext.textFont = FontSpec{W::semibold, 12};
        onboardingNext.verticalInset = 8;
        // Inherits the zero insets, right alignment and white backgrounds of the secondary button;
        // just the font weight changes.
        ActionButtonStyle onboardingBack = secondary;
        onboardingBack.textFont = FontSpec{W::semibold, 12};
        ActionButtonStyle tipAction;
        // The hover colour below is the blend worked out by hand: red 48 * 0.7 + 206 * 0.3 = 95.4,
        // or 0x5f; green 136 * 0.7 + 206 * 0.3 = 157, or 0x9d; blue 255 * 0.7 + 206 * 0.3 = 240.3,
        // or 0xf0. It has to be recomputed if this colour changes.
        tipAction.enabledBackgroundColor = rgb("3088ff");
        // #3088ff blended with #cecece at fraction 0.3.
        tipAction.hoverBackgroundColor = ThemeColor{0x5f, 0x9d, 0xf0, 1.0};
        // Pressing returns to the enabled colour, so the change is seen against the hover blend.
        tipAction.highlightBackgroundColor = rgb("3088ff");
        tipAction.textFont = FontSpec{W::semibold, 14};
        tipAction.textColor = kWhite;
        ActionButtonStyle tipDismiss;
        // The same colour as the tip popover's background, so the button shows by its blue text
        // alone. Changing one without the other would make its rectangle visible.
        tipDismiss.enabledBackgroundColor = tipDismiss.hoverBackgroundColor = tipDismiss.highlightBackgroundColor = rgb("263238");
        tipDismiss.textFont = FontSpec{W::semibold, 14};
        tipDismiss.textColor = rgb("3088ff");
        // The save style serves both the contact support and the configure drive windows;
        // adjusting it for one alters the other.
        return ActionButtonStyles{
            {"actionButtonStyle", action},
            {"secondaryActionButtonStyle", secondary},
            {"tertiaryButtonStyle", tertiary},
            {"skippedButtonStyle", skipped},
            {"contactSupportCancelStyle", contactSupportCancel},
            {"contactSupportSaveStyle", save},
            {"configureDriveSaveStyle", save},
            {"confirmationConfirmButtonStyle", confirm},
            {"confirmationCancelButtonStyle", cancel},
            {"alertCancelButtonStyle", alertCancel},
            {"alertConfirmButtonStyle", alertConfirm},
            {"collaborationCancelButtonStyle", collaborationCancel},
            {"onboardingNextButtonStyle", onboardingNext},
            {"onboardingBackButtonStyle", onboardingBack},
            {"onboardingTipActionButtonStyle", tipAction},
            {"onboardingDismissButtonStyle", tipDismiss},
        };
    }();
    return styles;
}

// The rows are written as positional aggregates, so the order of the values must follow the fields
// of TableRowStyle.
const std::vector<std::pair<std::string, TableRowStyle>>& tableRowStyles()
{
    static const std::vector<std::pair<std::string, TableRowStyle>> styles = [] {
        // Shared by the plain row and the three plain dropdown rows. It spells out white and 0.0,
        // while the highlighted dropdown rows leave the same two fields empty.
        const TableRowStyle regular{kWhite, 0.0, kWhite};
        return std::vector<std::pair<std::string, TableRowStyle>>{
            {"regularTableRowStyle", regular},
            {"highlightedTableRowStyle", TableRowStyle{rgb("f6fafc"), 1.0, rgb("e9f3f7")}},
            {"selectedTableRowStyle", TableRowStyle{rgb("eef5fc"), 1.0, rgb("cbe1ed")}},
            {"regularDriveDropdownTableRowStyle", regular},
            {"highlightedDriveDropdownTableRowStyle", TableRowStyle{rgb("f1f1f1"), std::nullopt, std::nullopt}},
            {"regularLanguageTableRowStyle", regular},
            {"highlightedLanguageTableRowStyle", TableRowStyle{rgb("4297fe"), std::nullopt, std::nullopt}},
            {"regularOptionsDropdownTableRowStyle", regular},
            {"highlightedOptionsDropdownTableRowStyle", TableRowStyle{rgb("4297fe"), std::nullopt, std::nullopt}},
        };
    }();
    return styles;
}

const std::vector<std::pair<std::string, HeaderCellStyle>>& headerCellStyles()
{
    // The two header styles differ in size, 12 against 10, and in the shade of grey.
    static const std::vector<std::pair<std::string, HeaderCellStyle>> styles{
        {"headerCellStyle", HeaderCellStyle{FontSpec{W::bold, 12}, rgb("8d8d8d")}},
        {"searchHeaderCellStyle", HeaderCellStyle{FontSpec{W::bold, 10}, rgb("333333")}},
    };
    return styles;
}

const std::vector<std::pair<std::string, BannerStyle>>& bannerStyles()
{
    // The three coloured alert styles repeat the base style's background and font and differ in
    // the last colour, which the base leaves empty.
    static const std::vector<std::pair<std::string, BannerStyle>> styles{
        {"toastNotificationStyle", BannerStyle{kWhite, FontSpec{W::semibold, 11}, rgb("f5a623")}},
        {"alertBaseStyle", BannerStyle{kWhite, FontSpec{W::regular, 12}, std::nullopt}},
        {"alertInfoStyle", BannerStyle{kWhite, FontSpec{W::regular, 12}, rgb("39c06a")}},
        {"alertErrorStyle", BannerStyle{kWhite, FontSpec{W::regular, 12}, rgb("e44a40")}},
        {"alertWarningStyle", BannerStyle{kWhite, FontSpec{W::regular, 12}, rgb("f5a623")}},
    };
    return styles;
}

const std::vector<std::pair<std::string, PopoverTooltipStyle>>& popoverTooltipStyles()
{
    static const std::vector<std::pair<std::string, PopoverTooltipStyle>> styles = [] {
        const TextStyle description = label(kWhite, W::regular, 12);
        // No title, and a content width of 199. The other three are copies of this one, so they
        // share its dark background and white description.
        const PopoverTooltipStyle base{std::nullopt, description, 199, rgb("263238")};
        PopoverTooltipStyle unsupported = base;
        // The one popover tooltip style with a title; it has the same look as the text style
        // "popoverTooltipTitleStyle", but is written out separately.
        unsupported.titleStyle = label(kWhite, W::bold, 12);
        unsupported.contentWidth = 295;
        PopoverTooltipStyle unreachable = base;
        unreachable.contentWidth = 205;
        // Changes the width alone, as the unreachable style does.
        PopoverTooltipStyle popup = base;
        popup.contentWidth = 300;
        return std::vector<std::pair<std::string, PopoverTooltipStyle>>{
            {"popoverTooltipStyle", base},
            {"unsupportedPopoverTooltipStyle", unsupported},
            {"unreachablePopoverTooltipStyle", unreachable},
            {"popupDropdownPopoverStyle", popup},
        };
    }();
    return styles;
}

// Combines finished styles for the named parts of a cell or view. Building it calls the text,
// button title and action button tables, so those must never call back here: re-entering a
// static's initialisation is undefined.
const std::vector<std::pair<std::string, CompoundStyle>>& compoundStyles()
{
    static const std::vector<std::pair<std::string, CompoundStyle>> styles = [] {
        // These three lambdas take a member name that must exist in its table, because the result
        // of find is dereferenced unchecked. Inside this function text hides the outer helper of
        // that name, which takes a colour and a size.
        auto text = [](std::string_view member) { return *find(textStyles(), member); };
        auto title = [](std::string_view member) { return *find(buttonTitleStyles(), member); };
        auto action = [](std::string_view member) { return *find(actionButtonStyles(), member); };
        // Changes the colour of a copy and keeps its font: "tertiaryTextStyle" with "d0021b" is
        // still regular at 12.
        auto colored = [&](std::string_view member, std::string_view color) {
            auto style = text(member);
            style.color = rgb(color);
            return style;
        };
        // Sets the weight to regular along with the size, whatever the member had before.
        auto sized = [&](std::string_view member, double size) { return withFont(text(member), W::regular, size); };
        using Labels = std::vector<std::pair<std::string, TextStyle>>;
        // Fills the labels and leaves the other three groups empty; styles that need button
        // titles, action buttons or boxes assign them afterwards.
        auto labels = [](Labels entries) { return CompoundStyle{std::move(entries), {}, {}, {}}; };
        const auto hostStatus = labels({{"statusTextField", text("tertiaryTextStyle")}});
        // The part names in these pairs identify subviews, not theme members; the member name is
        // the one inside the lookup call.
        CompoundStyle reason = labels({{"timestampTextField", text("secondaryTextStyle")}});
        reason.buttonTitles = {{"reasonButton", title("linkButtonStyle")}};
        // Has button titles and no labels, and is listed below for both the file cell and the
        // search file cell.
        CompoundStyle file;
        file.buttonTitles = {{"nameButton", title("primaryButtonStyle")}, {"pathButton", title("secondaryButtonStyle")}};
        CompoundStyle searchDetails = labels({{"primaryLabel", text("tertiaryTextStyle")},
                                              {"placeholderLabel", text("tertiaryTextStyle")},
                                              {"secondaryLabel", text("tertiaryTextStyle")}});
        searchDetails.actionButtons = {{"shareButton", action("actionButtonStyle")}};
        // Builds the empty-state views: one label in the secondary grey at the given size, and an
        // action button when a button name is given. placeholder("addDriveButton",
        // "addDriveLabel", 14) yields both parts.
        auto placeholder = [&](std::string button, std::string label, double size) {
            CompoundStyle style = labels({{std::move(label), sized("secondaryTextStyle", size)}});
            if (!button.empty())
                style.actionButtons = {{std::move(button), action("actionButtonStyle")}};
            return style;
        };
        // The search location's connect button: an outline in the action colour on white in every state.
        ActionButtonStyle outline;
        outline.enabledBackgroundColor = kWhite;
        outline.borderColor = rgb("3898ec");
        outline.cornerRadius = 3;
        outline.borderWidth = 1;
        outline.textColor = rgb("3898ec");
        // Unlike the outlined skipped button, which tints on hover, this one stays white, so the
        // pointer causes no change of background.
        outline.disabledBackgroundColor = outline.hoverBackgroundColor = outline.highlightBackgroundColor = kWhite;
        outline.horizontalInset = 6;
        outline.verticalInset = 2;
        outline.textFont = FontSpec{W::regular, 12};
        CompoundStyle searchLocation = labels({{"nameTextField", text("tertiaryTextStyle")}, {"statusTextField", text("tertiaryTextStyle")}});
        searchLocation.actionButtons = {{"connectButton", outline}};
        // Co-editing steps and reasons set fonts and colours only (the window keeps its own look).
        auto plain = [](std::optional<ThemeColor> color, std::optional<FontSpec> font) { return makeText(color, font, false); };
        // The title sets no colour. The paused step differs in one value, the state label's black
        // instead of white.
        const CompoundStyle step = labels({{"titleLabel", plain(std::nullopt, FontSpec{W::regular, 12})},
                                           {"stateLabel", plain(kWhite, FontSpec{W::regular, 12})}});
        const CompoundStyle pausedStep = labels({{"titleLabel", plain(std::nullopt, FontSpec{W::regular, 12})},
                                                 {"stateLabel", plain(kBlack, FontSpec{W::regular, 12})}});
        // The description sets a colour but no font, so nothing here decides its size.
        CompoundStyle failedReason = labels({{"titleLabel", plain(rgb("333333"), FontSpec{W::semibold, 11})},
                                             {"descriptionLabel", plain(rgb("333333"), std::nullopt)}});
        // The box's two colours are equal here and in the two boxes below; change them together to
        // keep each box one even tone.
        failedReason.boxes = {{"containerView", BoxStyle{rgb("f7bbbd"), rgb("f7bbbd"), 1}}};
        CompoundStyle pausedReason = labels({{"titleLabel", plain(rgb("4297fe"), FontSpec{W::semibold, 11})},
                                             {"descriptionLabel", plain(rgb("333333"), std::nullopt)}});
        pausedReason.boxes = {{"containerView", BoxStyle{rgb("f2f9ff"), rgb("f2f9ff"), 1}}};
        // The secondary style at its usual size 12 with a darker grey.
        CompoundStyle skippedHeader = labels({{"titleLabel", colored("secondaryTextStyle", "4a4a4a")}});
        skippedHeader.boxes = {{"separatorLine", BoxStyle{rgb("efefef"), rgb("efefef"), 0}}};
        CompoundStyle searchScrollRefresh = labels({{"label", sized("secondaryTextStyle", 14)}});
        // A copy from the table, so setting the font does not affect "linkButtonStyle" itself. The
        // size 14 matches the label beside it.
        auto refreshTitle = title("linkButtonStyle");
        refreshTitle.font = FontSpec{W::regular, 14};
        searchScrollRefresh.buttonTitles = {{"button", refreshTitle}};
        // The part names must match what the views ask for; nothing in this file checks them.
        return std::vector<std::pair<std::string, CompoundStyle>>{
            {"hostnameCellStyle", labels({{"nameTextField", text("tertiaryTextStyle")}, {"domainTextField", text("secondaryTextStyle")}})},
            {"hostnameStatusCellStyle", hostStatus},
            {"hostnameStatusErrorCellStyle", labels({{"statusTextField", colored("tertiaryTextStyle", "d0021b")}})},
            {"hostnameStatusConnectedCellStyle", labels({{"statusTextField", colored("tertiaryTextStyle", "39c06a")}})},
            {"hostnameLatencyCellStyle", labels({{"latencyTextField", text("tertiaryTextStyle")}})},
            {"driveCellStyle", labels({{"nameTextField", text("primaryTextStyle")}, {"domainTextField", text("secondaryTextStyle")}})},
            {"sizeCellStyle", labels({{"sizeTextField", text("tertiaryTextStyle")}})},
            {"connectedFolderSizeCellStyle", labels({{"sizeTextField", text("tertiaryTextStyle")}})},
            {"loginChooseDomainCellStyle", labels({{"domainTextField", text("primaryTextStyle")}})},
            {"searchFilterDropdownCellStyle", labels({{"nameTextField", text("tertiaryTextStyle")}})},
            {"regularLanguageDropdownCellStyle", labels({{"languageTextField", text("tertiaryTextStyle")}})},
            {"highlightedLanguageDropdownCellStyle", labels({{"languageTextField", colored("tertiaryTextStyle", "ffffff")}})},
            {"fileCellStyle", file},
            {"searchFileCellStyle", file},
            {"searchDetailsCellStyle", searchDetails},
            {"reasonCellStyle", reason},
            {"skippedFilesHeaderCellStyle", skippedHeader},
            {"drivesEmptyViewStyle", placeholder("addDriveButton", "addDriveLabel", 14)},
            {"drivesConnectViewStyle", placeholder("connectDriveButton", "connectDriveLabel", 14)},
            {"searchErrorViewStyle", placeholder("actionButton", "errorLabel", 14)},
            {"searchResultsViewStyle", placeholder("", "infoLabel", 14)},
            {"recentsEmptyViewStyle", placeholder("", "noFilesLabel", 14)},
            {"foldersEmptyViewStyle", placeholder("", "noFoldersLabel", 18)},
            {"connectionDetailsProgressViewStyle", placeholder("", "progressLabel", 18)},
            {"noConnectionViewStyle", placeholder("", "noConnectionLabel", 18)},
            {"searchScrollRefreshViewStyle", searchScrollRefresh},
            {"searchLocationDropdownCellStyle", searchLocation},
            {"collaborationStepStyle", step},
            {"pausedCollaborationStepStyle", pausedStep},
            {"failedCollaborationReasonStyle", failedReason},
            {"pausedCollaborationReasonStyle", pausedReason},
        };
    }();
    return styles;
}

const std::vector<std::pair<std::string, FillStyle>>& fillStyles()
{
    // The second value is optional, and just the collaboration banner sets it.
    static const std::vector<std::pair<std::string, FillStyle>> styles{
        {"closeButtonStyle", FillStyle{rgb("8d8d8d"), std::nullopt}},  // the image's tint
        {"collaborationBannerStyle", FillStyle{rgb("e2f1ff"), 4.0}},
        {"selectionIndicatorStyle", FillStyle{rgb("333333"), std::nullopt}},
        {"mainTabBarButtonStyle", FillStyle{rgb("dbdbdb"), std::nullopt}},  // the highlight and its background view
    };
    return styles;
}

const std::vector<std::pair<std::string, HighlightableViewStyle>>& highlightableViewStyles()
{
    static const std::vector<std::pair<std::string, HighlightableViewStyle>> styles{
        {"highlightableViewStyle", HighlightableViewStyle{kWhite, rgb("f1f1f1")}},
    };
    return styles;
}

const std::vector<std::pair<std::string, TabButtonStyle>>& tabButtonStyles()
{
    static const std::vector<std::pair<std::string, TabButtonStyle>> styles{
        {"preferencesTabBarButtonStyle",
         TabButtonStyle{rgb("333333"), rgb("8d8d8d"), FontSpec{W::regular, 14}, FontSpec{W::regular, 14}}},
    };
    return styles;
}

const std::vector<std::pair<std::string, TipPopoverStyle>>& tipPopoverStyles()
{
    // Needs the text and action button tables, which are built by these lookups if nothing has
    // asked for them yet.
    static const std::vector<std::pair<std::string, TipPopoverStyle>> styles = [] {
        TipPopoverStyle collaboration;
        collaboration.backgroundColor = rgb("263238");
        // The names looked up here must stay in their tables, as the empty result of a failed find
        // would be dereferenced.
        collaboration.titleStyle = *find(textStyles(), "onboardingTipTitleStyle");
        collaboration.descriptionStyle = *find(textStyles(), "onboardingTipDescriptionStyle");
        collaboration.accessoryStyle = *find(textStyles(), "onboardingTipAccessoryStyle");
        collaboration.actionButtonStyle = *find(actionButtonStyles(), "onboardingTipActionButtonStyle");
        collaboration.dismissButtonStyle = *find(actionButtonStyles(), "onboardingDismissButtonStyle");
        collaboration.buttonsHeight = 32;
        collaboration.descriptionToButtons = 12;
        collaboration.topMargin = 14;
        collaboration.contentWidth = 284;
        // Copied once every field is set, so the two tips differ in width alone, 325 against 284.
        // A field assigned to the first tip after this line would be missing here.
        TipPopoverStyle openConfigureDrive = collaboration;
        openConfigureDrive.contentWidth = 325;
        return std::vector<std::pair<std::string, TipPopoverStyle>>{
            {"openConfigureDriveOnboardingTipStyle", openConfigureDrive},
            {"collaborationOnboardingTipStyle", collaboration},
        };
    }();
    return styles;
}

// Appends the names in table order, without sorting or dropping duplicates.
template <typename Style>
void appendNames(std::vector<std::string>& names, const std::vector<std::pair<std::string, Style>>& styles)
{
    for (const auto& entry : styles)
        names.push_back(entry.first);
}

}  // namespace

// Each lookup searches the table of its own kind: textStyle("linkButtonStyle") finds nothing,
// although buttonTitleStyle knows that name. The result is a copy the caller may change freely.
std::optional<TextStyle> Theme::textStyle(std::string_view member) const { return find(textStyles(), member); }
std::optional<ButtonTitleStyle> Theme::buttonTitleStyle(std::string_view member) const { return find(buttonTitleStyles(), member); }
std::optional<ActionButtonStyle> Theme::actionButtonStyle(std::string_view member) const { return find(actionButtonStyles(), member); }
std::optional<TableRowStyle> Theme::tableRowStyle(std::string_view member) const { return find(tableRowStyles(), member); }
std::optional<HeaderCellStyle> Theme::headerCellStyle(std::string_view member) const { return find(headerCellStyles(), member); }
std::optional<BannerStyle> Theme::bannerStyle(std::string_view member) const { return find(bannerStyles(), member); }
std::optional<PopoverTooltipStyle> Theme::popoverTooltipStyle(std::string_view member) const
{
    return find(popoverTooltipStyles(), member);
}
// The returned value holds complete copies of its part styles, so the caller needs no further
// lookups to use them.
std::optional<CompoundStyle> Theme::compoundStyle(std::string_view member) const { return find(compoundStyles(), member); }
std::optional<FillStyle> Theme::fillStyle(std::string_view member) const { return find(fillStyles(), member); }
std::optional<HighlightableViewStyle> Theme::highlightableViewStyle(std::string_view member) const
{
    return find(highlightableViewStyles(), member);
}
std::optional<TabButtonStyle> Theme::tabButtonStyle(std::string_view member) const { return find(tabButtonStyles(), member); }
std::optional<TipPopoverStyle> Theme::tipPopoverStyle(std::string_view member) const
{
    return find(tipPopoverStyles(), member);
}

// A single fixed style with no table behind it, hence no name parameter and no empty result.
MimeIconStyle Theme::mimeIconViewStyle() const { return MimeIconStyle{kWhite, FontSpec{W::semibold, 9}, rgb("c8c8c8")}; }

// Lists every member name, grouped by table, from "primaryTextStyle" to "mimeIconViewStyle".
// Calling it builds any table not yet in use. A new table has to be added here as well, or its
// names stay out of the list.
std::vector<std::string> Theme::memberNames() const
{
    std::vector<std::string> names;
    appendNames(names, textStyles());
    appendNames(names, buttonTitleStyles());
    appendNames(names, actionButtonStyles());
    appendNames(names, tableRowStyles());
    appendNames(names, headerCellStyles());
    appendNames(names, bannerStyles());
    appendNames(names, popoverTooltipStyles());
    appendNames(names, compoundStyles());
    appendNames(names, fillStyles());
    appendNames(names, highlightableViewStyles());
    appendNames(names, tabButtonStyles());
    appendNames(names, tipPopoverStyles());
    // Added by hand because this style is in no table; the text has to be kept equal to the
    // method's name.
    names.push_back("mimeIconViewStyle");
    return names;
}
