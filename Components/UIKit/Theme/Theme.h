// The windows' one light look as data: the catalogue of named styles that the views' apply-theme
// operations read by member name ("primaryTextStyle", "actionButtonStyle", "headerCellStyle") and apply
// to their subviews. A composed member (a base member with its own settings after it) is stored with the
// base already applied, so applying it sets the same properties as the base followed by its own. There is
// no dark variant: the styles pin the light look ("aqua") in every desktop appearance.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Components/UIKit/Theme/OpenSansWeight.h"
#include "Components/UIKit/Theme/ThemeColor.h"

struct FontSpec {
    OpenSansWeight weight = OpenSansWeight::regular;
    double pointSize = 12;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// An input field's or scroll view's rounded border.
struct BorderSpec {
    double cornerRadius = 3;
    double width = 1;
    ThemeColor color;
    friend bool operator==(const BorderSpec&, const BorderSpec&) = default;
};

// A label's, text field's or text view's style. What is none stays as the view had it.
struct TextStyle {
    std::optional<ThemeColor> color;
    std::optional<FontSpec> font;
    bool aqua = true;          // pins the light look
    bool alignLeft = false;    // sets the alignment to left
    std::optional<int> shrinkToFitMinimum;  // then lowers the font while the text is cut, not below this
    std::optional<BorderSpec> border;       // bordered input
    std::optional<ThemeColor> placeholderColor;  // the placeholder's colour (with the style's font)
    bool truncatesTail = false;             // one line, cut at the end; not editable, not selectable
    std::optional<double> lineSpacing;      // paragraph line spacing in points (maximum line height 20)
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A plain or hover button's title: regular 12 in the colour, optionally raised by a baseline offset,
// light look, no keyboard focus; hover buttons may also get a cursor and title shifts.
struct ButtonTitleStyle {
    ThemeColor color;
    FontSpec font{OpenSansWeight::regular, 12};
    std::optional<double> baselineOffset;
    bool pointingHandCursor = false;
    std::optional<double> textPaddingLeft;
    std::optional<double> textPaddingTop;
    bool styledTitleWhenDisabled = false;
    friend bool operator==(const ButtonTitleStyle&, const ButtonTitleStyle&) = default;
};

// A flat action button's style (GenericActionButton); what is none keeps the button's own value.
struct ActionButtonStyle {
    std::optional<ThemeColor> enabledBackgroundColor;
    std::optional<ThemeColor> disabledBackgroundColor;
    std::optional<ThemeColor> hoverBackgroundColor;
    std::optional<ThemeColor> highlightBackgroundColor;
    std::optional<ThemeColor> textColor;
    std::optional<ThemeColor> disabledTextColor;
    std::optional<FontSpec> textFont;
    std::optional<ThemeColor> borderColor;
    std::optional<double> borderWidth;
    std::optional<double> cornerRadius;
    std::optional<double> horizontalInset;
    std::optional<double> verticalInset;
    bool alignRight = false;  // title right-aligned, cut at the end
    friend bool operator==(const ActionButtonStyle&, const ActionButtonStyle&) = default;
};

// A table row's background and border; a border of none stays as it was.
struct TableRowStyle {
    ThemeColor backgroundColor;
    std::optional<double> borderWidth;
    std::optional<ThemeColor> borderColor;
    friend bool operator==(const TableRowStyle&, const TableRowStyle&) = default;
};

// A table header's titles.
struct HeaderCellStyle {
    FontSpec font;
    ThemeColor color;
    friend bool operator==(const HeaderCellStyle&, const HeaderCellStyle&) = default;
};

// A compound view's label and background (toast, alert): the label's colour and font, the view's fill.
struct BannerStyle {
    ThemeColor labelColor;
    FontSpec labelFont;
    std::optional<ThemeColor> backgroundColor;
    friend bool operator==(const BannerStyle&, const BannerStyle&) = default;
};

// A popover tooltip's look: its description (and title, when styled), width and background.
struct PopoverTooltipStyle {
    std::optional<TextStyle> titleStyle;
    TextStyle descriptionStyle;
    double contentWidth = 199;
    ThemeColor backgroundColor;
    friend bool operator==(const PopoverTooltipStyle&, const PopoverTooltipStyle&) = default;
};

// A file-type icon's overlay text and border.
struct MimeIconStyle {
    ThemeColor textColor;
    FontSpec textFont;
    ThemeColor borderColor;
    friend bool operator==(const MimeIconStyle&, const MimeIconStyle&) = default;
};

// A box inside a compound view: its fill and its border (a width of 0: none).
struct BoxStyle {
    ThemeColor fillColor;
    ThemeColor borderColor;
    double borderWidth = 1;
    friend bool operator==(const BoxStyle&, const BoxStyle&) = default;
};

// A cell's or compound view's style: what each of its named parts (outlets) gets.
struct CompoundStyle {
    std::vector<std::pair<std::string, TextStyle>> labels;
    std::vector<std::pair<std::string, ButtonTitleStyle>> buttonTitles;
    std::vector<std::pair<std::string, ActionButtonStyle>> actionButtons;
    std::vector<std::pair<std::string, BoxStyle>> boxes;
    friend bool operator==(const CompoundStyle&, const CompoundStyle&) = default;
};

// A view's one colour: a layer's fill (optionally with rounded corners), a button's highlight, the tint
// of a button's image.
struct FillStyle {
    ThemeColor color;
    std::optional<double> cornerRadius;
    friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

// A view that switches its background while the pointer moves over it: the two colours.
struct HighlightableViewStyle {
    ThemeColor backgroundColor;
    ThemeColor highlightedColor;
    friend bool operator==(const HighlightableViewStyle&, const HighlightableViewStyle&) = default;
};

// A preferences tab button's title: the selected colour and font while it is on (and under the pointer
// while it is off), the normal ones otherwise; the title aligned left.
struct TabButtonStyle {
    ThemeColor selectedColor;
    ThemeColor normalColor;
    FontSpec selectedFont;
    FontSpec normalFont;
    friend bool operator==(const TabButtonStyle&, const TabButtonStyle&) = default;
};

// An onboarding tip's popover: the content's background, its labels and two buttons, and the lengths of
// its layout (the buttons' height, the gap above them, the top margin and the content's width).
struct TipPopoverStyle {
    ThemeColor backgroundColor;
    TextStyle titleStyle;
    TextStyle descriptionStyle;
    TextStyle accessoryStyle;
    ActionButtonStyle actionButtonStyle;
    ActionButtonStyle dismissButtonStyle;
    double buttonsHeight = 32;
    double descriptionToButtons = 12;
    double topMargin = 14;
    double contentWidth = 284;
    friend bool operator==(const TipPopoverStyle&, const TipPopoverStyle&) = default;
};

// Immutable; one instance, handed out by the theme provider. Lookups by member name give none for a
// name that is not a member of that family.
class Theme {
public:
    std::optional<TextStyle> textStyle(std::string_view member) const;
    std::optional<ButtonTitleStyle> buttonTitleStyle(std::string_view member) const;
    std::optional<ActionButtonStyle> actionButtonStyle(std::string_view member) const;
    std::optional<TableRowStyle> tableRowStyle(std::string_view member) const;
    std::optional<HeaderCellStyle> headerCellStyle(std::string_view member) const;
    std::optional<BannerStyle> bannerStyle(std::string_view member) const;
    std::optional<PopoverTooltipStyle> popoverTooltipStyle(std::string_view member) const;
    std::optional<CompoundStyle> compoundStyle(std::string_view member) const;
    std::optional<FillStyle> fillStyle(std::string_view member) const;
    std::optional<HighlightableViewStyle> highlightableViewStyle(std::string_view member) const;
    std::optional<TabButtonStyle> tabButtonStyle(std::string_view member) const;
    std::optional<TipPopoverStyle> tipPopoverStyle(std::string_view member) const;
    // Every member of the catalogue, by family, in declaration order.
    std::vector<std::string> memberNames() const;

    // The members most views read.
    TextStyle primaryTextStyle() const { return *textStyle("primaryTextStyle"); }
    TextStyle secondaryTextStyle() const { return *textStyle("secondaryTextStyle"); }
    TextStyle tertiaryTextStyle() const { return *textStyle("tertiaryTextStyle"); }
    TextStyle headerTitleStyle() const { return *textStyle("headerTitleStyle"); }
    TextStyle linkTextFieldStyle() const { return *textStyle("linkTextFieldStyle"); }
    ActionButtonStyle actionButtonStyle() const { return *actionButtonStyle("actionButtonStyle"); }
    HeaderCellStyle headerCellStyle() const { return *headerCellStyle("headerCellStyle"); }
    BannerStyle toastNotificationStyle() const { return *bannerStyle("toastNotificationStyle"); }
    MimeIconStyle mimeIconViewStyle() const;

    // The action button's backgrounds: normal, under the pointer, pressed.
    ThemeColor actionButtonBackground() const { return ThemeColor::palette("3898ec"); }
    ThemeColor actionButtonHoverBackground() const { return ThemeColor::palette("40a2f0"); }
    ThemeColor actionButtonPressedBackground() const { return ThemeColor::palette("cecece"); }
    ThemeColor windowBackground() const { return ThemeColor::palette("ffffff"); }
    ThemeColor tooltipBackground() const { return ThemeColor::palette("263238"); }
    ThemeColor skeletonColor() const { return ThemeColor::palette("efefef"); }
    ThemeColor headerCellEdgeColor() const { return ThemeColor::palette("efefef"); }
};
