// Where an open dropdown's list goes on screen, from the face's rectangle, the list's size, the anchor
// corner and the direction: right-anchored lists align their right edges with the face's, top-anchored
// ones start at the face's top edge; a list going up ends where a list going down would start. The list
// is not kept on screen.
#pragma once

#include "Components/UIKit/Dropdown/DropdownAnchor.h"
#include "Components/UIKit/Main/ScreenRect.h"

class DropdownPlacement {
public:
    // face: in screen coordinates (y downwards). Returns the list's rectangle.
    static ScreenRect place(const ScreenRect& face, int listWidth, int listHeight, DropdownAnchor anchor, DropdownDirection direction);
};
