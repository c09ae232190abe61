// What every screen's model may ask of the flow that drives it: to close the screen's container. The
// flow-delegate interfaces of the screens refine it.
#pragma once

// Main queue only.
class FlowControllerProtocol {
public:
    virtual ~FlowControllerProtocol() = default;
    // Closes the container the flow's screens live in (the popover or the main window).
    virtual void close() = 0;
};
