// The screenshot walk's layout check: in a window it finds the texts a user cannot read whole (a label,
// button or column title narrower than its text), the child widgets that stick out of the window, and the
// macOS key names ("Command", "⌘") that a Linux user must not see. A widget whose text is meant to be
// shortened sets the property kElidesProperty to true and is left out of the width check.
#pragma once

#include <string>
#include <vector>

class QWidget;

// Stateless; main queue only (it reads widgets).
class LayoutCheck {
public:
    static constexpr const char* kElidesProperty = "orvaneElidesText";

    // One line per problem, "<window>: <widget>: <what>"; empty when the window is sound. Only visible
    // widgets are looked at; children of a scroll area's viewport may lie outside the window (they scroll).
    static std::vector<std::string> problems(QWidget& window);
};
