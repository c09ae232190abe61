// Where the toolkit's floating panels go, without a display: the delayed tooltip by its point and the
// screen's right edge, and a dropdown's list by its anchor corner and direction.
#include <gtest/gtest.h>

#include "Components/UIKit/Dropdown/DropdownPlacement.h"
#include "Components/UIKit/Tooltips/TooltipPlacement.h"

TEST(TooltipPlacement, TenPixelsRightAndBelowThePointMovedLeftOnlyToKeepThirtyFromTheRightEdge)
{
    struct Case {
        int x, y, width;
        std::optional<int> right;
        TooltipOrigin expected;
    };
    const Case cases[] = {
        {100, 200, 200, 1280, {110, 210}},       // room enough
        {1230, 50, 200, 1280, {1050, 60}},       // 50 from the edge: right edge ends 30 inside it
        {1230, 50, 200, std::nullopt, {1240, 60}},  // screen unknown: nothing moved
        {2000, 50, 200, 2560, {2010, 60}},       // a second screen's right edge
        {1040, 0, 200, 1280, {1050, 10}},        // exactly 30 left: not moved
    };
    for (const auto& c : cases)
        EXPECT_EQ(TooltipPlacement::origin(c.x, c.y, c.width, c.right), c.expected) << c.x << "," << c.right.value_or(-1);
}

TEST(DropdownPlacement, EachAnchorAndDirection)
{
    const ScreenRect face{100, 200, 80, 20};
    struct Case {
        DropdownAnchor anchor;
        DropdownDirection direction;
        ScreenRect expected;
    };
    const Case cases[] = {
        {DropdownAnchor::bottomLeft, DropdownDirection::down, {100, 220, 150, 60}},  // hangs below, left edges aligned
        {DropdownAnchor::bottomRight, DropdownDirection::down, {30, 220, 150, 60}},  // wider: extends to the left
        {DropdownAnchor::topLeft, DropdownDirection::down, {100, 200, 150, 60}},     // top level with the face's top
        {DropdownAnchor::topRight, DropdownDirection::down, {30, 200, 150, 60}},     // over the face, top and right aligned
        {DropdownAnchor::topLeft, DropdownDirection::up, {100, 140, 150, 60}},       // stands on top of the face
        {DropdownAnchor::bottomLeft, DropdownDirection::up, {100, 160, 150, 60}},    // ends at the face's bottom
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropdownPlacement::place(face, 150, 60, c.anchor, c.direction), c.expected)
            << static_cast<int>(c.anchor) << "/" << static_cast<int>(c.direction);
}
