// What a popover tooltip shows and how: its title (none hides the title line), its description, the
// style it takes from the theme, the side and rectangle of the anchor it is shown at, its size, and
// whether it reacts to the pointer and to clicks.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QRect>
#include <QSize>

class PopoverTooltipViewController;
class ThemeProvider;

// The side of the anchor the popover is shown at.
enum class PopoverTooltipEdge { top, bottom, left, right };

struct PopoverTooltipProperties {
    std::optional<std::string> title;
    std::string message;
    // Styles the controller from the theme; empty leaves it as it is.
    std::function<void(const ThemeProvider&, PopoverTooltipViewController&)> style;
    std::optional<PopoverTooltipEdge> edge;  // none: the top
    std::optional<QRect> position;           // in the anchor's coordinates; none: the anchor's rectangle
    QSize contentSize;                       // empty: the controller's own size
    bool isClickable = false;
    std::function<void()> onMouseDown;       // a click on a clickable tooltip
};
