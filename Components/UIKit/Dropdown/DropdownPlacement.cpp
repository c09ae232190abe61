/*
 * Computes the list's rectangle by picking the face's corner from the anchor, then shifting by the
 * list's width or height.
 */
#include "Components/UIKit/Dropdown/DropdownPlacement.h"

ScreenRect DropdownPlacement::place(const ScreenRect& face, int listWidth, int listHeight, DropdownAnchor anchor,
                                    DropdownDirection direction)
{
    const bool right = anchor == DropdownAnchor::bottomRight || anchor == DropdownAnchor::topRight;
    const bool top = anchor == DropdownAnchor::topLeft || anchor == DropdownAnchor::topRight;
    const int x = right ? face.x + face.width - listWidth : face.x;
    const int corner = top ? face.y : face.y + face.height;
    // Bottom corner 120, list height 50: down gives y 120, up gives 70.
    const int y = direction == DropdownDirection::down ? corner : corner - listHeight;
    return {x, y, listWidth, listHeight};
}
