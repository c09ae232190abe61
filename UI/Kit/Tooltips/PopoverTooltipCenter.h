// Shows popover tooltips next to what the user points at: one frameless popover, made on first use and
// kept, showing at most one tooltip at a time at a side of its anchor.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QRect>

#include "UI/Kit/Tooltips/PopoverTooltipProperties.h"

class QWidget;
class ThemeProvider;
class PopoverTooltipViewController;

// Main queue only. Owns the popover, and the tooltip shown in it.
class PopoverTooltipCenter {
public:
    static constexpr const char* kPopoverIdentifier = "PopoverTooltip-Popover";

    explicit PopoverTooltipCenter(std::shared_ptr<ThemeProvider> themeProvider);
    ~PopoverTooltipCenter();

    // Shows the tooltip (taking it over) at the properties' side of the rectangle (in the anchor's
    // coordinates), else of the properties' position, else of the anchor's own rectangle; the tooltip
    // shown before is replaced. The properties' style runs last.
    void showTooltip(PopoverTooltipViewController* tooltip, QWidget& anchor, std::optional<QRect> rect,
                     const PopoverTooltipProperties& properties);
    // Closes the popover (the tooltip stays in it until the next one).
    void close();

    bool isShown() const;
    // The popover; made on first use.
    QWidget& popover();
    PopoverTooltipViewController* tooltip() const { return m_tooltip.data(); }

private:
    // Set once in the constructor.
    const std::shared_ptr<ThemeProvider> m_themeProvider;
    // Main queue only.
    std::unique_ptr<QWidget> m_popover;
    QPointer<PopoverTooltipViewController> m_tooltip;
};
