// The windows' one light look as data: the palette colours the styles use by role, and the text styles
// (colour, OpenSans weight, size in points). Views read what they need by member name; there is no dark
// variant.
#pragma once

#include "Components/UIKit/Theme/OpenSansWeight.h"
#include "Components/UIKit/Theme/ThemeColor.h"

struct TextStyle {
    ThemeColor color;
    OpenSansWeight weight = OpenSansWeight::regular;
    double pointSize = 13;
};

// Immutable; one instance, handed out by the theme provider.
class Theme {
public:
    TextStyle primaryTextStyle() const { return {ThemeColor::palette("333333"), OpenSansWeight::regular, 13}; }
    TextStyle secondaryTextStyle() const { return {ThemeColor::palette("8d8d8d"), OpenSansWeight::regular, 12}; }
    TextStyle tertiaryTextStyle() const { return {ThemeColor::palette("333333"), OpenSansWeight::semibold, 13}; }
    TextStyle linkTextFieldStyle() const { return {ThemeColor::palette("2189d2"), OpenSansWeight::regular, 12}; }
    // The action button's backgrounds: normal, under the pointer, pressed.
    ThemeColor actionButtonBackground() const { return ThemeColor::palette("3898ec"); }
    ThemeColor actionButtonHoverBackground() const { return ThemeColor::palette("40a2f0"); }
    ThemeColor actionButtonPressedBackground() const { return ThemeColor::palette("cecece"); }
    ThemeColor windowBackground() const { return ThemeColor::palette("ffffff"); }
    ThemeColor tooltipBackground() const { return ThemeColor::palette("263238"); }
    ThemeColor skeletonColor() const { return ThemeColor::palette("efefef"); }
    ThemeColor headerCellEdgeColor() const { return ThemeColor::palette("efefef"); }
};
