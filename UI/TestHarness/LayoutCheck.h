// The screenshot walk's layout check: in a window it finds the texts a user cannot read whole (a label,
// button or column title narrower than its text), the child widgets that stick out of the window, two
// visible widgets of one parent drawn over each other, and the macOS key names ("Command", "⌘") that a
// Linux user must not see. A widget whose text is meant to be shortened sets the property kElidesProperty
// to true and is left out of the width check; one that floats over its siblings by design (a badge, a
// spinner over a list) sets kOverlayProperty to true and is left out of the overlap check.
#pragma once

#include <string>
#include <vector>

class QWidget;

// Stateless; main queue only (it reads widgets).
class LayoutCheck {
public:
    static constexpr const char* kElidesProperty = "orvaneElidesText";
    static constexpr const char* kOverlayProperty = "orvaneFloatsOverSiblings";

    // One line per problem, "<window>: <widget>: <what>"; empty when the window is sound. Only visible
    // widgets are looked at; children of a scroll area's viewport may lie outside the window (they scroll).
    // Siblings in a stacked layout that shows them all, and the parts of a scroll area, may overlap; two
    // siblings as large as their parent may not (only the marked one floats over the other).
    static std::vector<std::string> problems(QWidget& window);
};
