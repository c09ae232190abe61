// What the skipped-files screen's model asks of the flow that drives the screen, beyond closing it: the
// reason of an entry in a hover tooltip at a point of the window, and taking that tooltip away.
#pragma once

#include "Components/UIKit/Main/FlowControllerProtocol.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesEntry.h"

// Main queue only.
class SkippedFilesFlowControllerProtocol : public FlowControllerProtocol {
public:
    // A point in the screen's window, in its coordinates.
    struct Point {
        int x = 0;
        int y = 0;
    };

    // Shows the text of the entry's skip reason in the reason tooltip at the point, while the screen is
    // what the user sees in its container; otherwise nothing.
    virtual void showReasonTooltip(const SkippedFilesEntry& entry, Point point) = 0;
    // Takes the tooltip away while the screen is what the user sees in its container; otherwise nothing.
    virtual void hideTooltip() = 0;
};
