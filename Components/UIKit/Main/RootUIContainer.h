// The container the main user interface lives in: the popover by the status item or the main window.
// The widgets library implements it; the flows see only this.
#pragma once

#include <optional>

#include "Components/UIKit/Main/ScreenRect.h"

// Main queue only.
class RootUIContainer {
public:
    virtual ~RootUIContainer() = default;
    // Whether the container is on screen.
    virtual bool isShown() const = 0;
    // Shows the container: a popover below the anchor (centred on the screen when the anchor is
    // unknown), a window centred; then raises it and gives it the focus.
    virtual void show(const std::optional<ScreenRect>& anchor) = 0;
    // Closes the container (a popover asks its delegate first).
    virtual void close() = 0;
};

// What the popover tells the flow that owns it. Main queue only.
class RootUIContainerDelegate {
public:
    virtual ~RootUIContainerDelegate() = default;
    // Answered at once: false keeps the popover open.
    virtual bool popoverShouldClose() = 0;
    virtual void popoverWillShow() = 0;
    virtual void popoverDidShow() = 0;
    virtual void popoverWillClose() = 0;
    virtual void popoverDidClose() = 0;
};
